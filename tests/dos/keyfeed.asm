; The key feeder of the DOS tests: a resident program that plays a key script into the BIOS
; keyboard buffer and copies the screen at the script's marks.
;
;   KEYFEED script      loads the script and stays resident on INT 16h
;   KEYFEED /D file     writes the copied screens to file (4000 bytes of cells and the cursor
;                       word each), then a word: how many script words were never played
;
; The script: a word giving the number of marks, then items of words:
;   FF00h               mark: copy the screen and the cursor
;   FE00h, mask:value   the keyboard flag byte := (byte & ~mask) | (value & mask)
;   anything else       a key code (scan << 8 | character)
;
; Items are handed out only when the program asks INT 16h for a key and the buffer is empty,
; one key or flag change per ask, so that the program meets them one at a time, each after
; it has dealt with the one before, just as a user's typing would reach it between polls.
; Marks cost no ask: a mark copies the screen as the program sees it when it asks next.

        org 100h
        cpu 386

ScreenParas     equ 251             ; 4000 cells bytes + 2 cursor bytes, in paragraphs
ScriptMax       equ 16384

start:  jmp install

signature:      db 'TPKF'
oldInt16:       dd 0
nextItem:       dw 0
itemsEnd:       dw 0
marksTaken:     dw 0
marksMax:       dw 0
marksSegment:   dw 0

hook16:
        cmp ah, 01h
        je .ask
        cmp ah, 11h
        je .ask
        cmp ah, 00h
        je .read
        cmp ah, 10h
        je .read
        jmp far [cs:oldInt16]
.ask:
        call feed
        jmp far [cs:oldInt16]
.read:                              ; a blocking read: feed until a key is there
        call feed
        push ax
        mov ax, [cs:nextItem]
        cmp ax, [cs:itemsEnd]
        pop ax
        jae .chain                  ; the script is over: let the BIOS wait
        call bufferEmpty
        je .read
.chain:
        jmp far [cs:oldInt16]

; ZF set when the BIOS key buffer is empty.
bufferEmpty:
        push ds
        push ax
        mov ax, 40h
        mov ds, ax
        mov ax, [1Ah]
        cmp ax, [1Ch]
        pop ax
        pop ds
        ret

; Hands out the marks due and then one key or flag change, when the key buffer is empty.
feed:
        pushf
        push ax
        push bx
        push cx
        push dx
        push si
        push di
        push ds
        push es
        cld
        mov ax, 40h
        mov ds, ax
        mov ax, [1Ah]
        cmp ax, [1Ch]
        jne .done
.next:
        mov si, [cs:nextItem]
        cmp si, [cs:itemsEnd]
        jae .done
        mov ax, [cs:si]
        add si, 2
        mov [cs:nextItem], si
        cmp ax, 0FF00h
        je .mark
        cmp ax, 0FE00h
        je .flags
        mov bx, [1Ch]               ; a key: at the buffer's tail, offsets within 40h
        mov [bx], ax
        add bx, 2
        cmp bx, [82h]
        jb .stored
        mov bx, [80h]
.stored:
        mov [1Ch], bx
        jmp .done
.flags:
        mov ax, [cs:si]
        add si, 2
        mov [cs:nextItem], si
        and al, ah
        not ah
        and [17h], ah
        or [17h], al
        jmp .done
.mark:
        call copyScreen
        jmp .next
.done:
        pop es
        pop ds
        pop di
        pop si
        pop dx
        pop cx
        pop bx
        pop ax
        popf
        ret

; Copies the text screen and the cursor word into the next mark's slot (DS = 40h).
copyScreen:
        mov ax, [cs:marksTaken]
        cmp ax, [cs:marksMax]
        jae .full
        inc word [cs:marksTaken]
        mov bx, ScreenParas
        mul bx
        add ax, [cs:marksSegment]
        mov es, ax
        xor di, di
        mov dx, [50h]               ; page 0's cursor: column low, row high
        mov ax, 0B800h
        cmp byte [49h], 7
        jne .colour
        mov ax, 0B000h
.colour:
        push ds
        mov ds, ax
        xor si, si
        mov cx, 2000
        rep movsw
        pop ds
        mov ax, dx
        stosw
.full:
        ret

residentEnd:

; ---- not resident ----

; SI past blanks of the command tail.
skipBlanks:
        cmp byte [si], ' '
        je .skip
        cmp byte [si], 9
        jne .done
.skip:
        inc si
        jmp skipBlanks
.done:
        ret

; Ends the word at SI with a 0; DX := its start.
endWord:
        mov dx, si
.scan:
        mov al, [si]
        cmp al, ' '
        je .end
        cmp al, 9
        je .end
        cmp al, 13
        je .end
        cmp al, 0
        je .end
        inc si
        jmp .scan
.end:
        mov byte [si], 0
        ret

fail:
        mov ah, 09h
        mov dx, failText
        int 21h
        mov ax, 4C01h
        int 21h

install:
        mov si, 81h
        call skipBlanks
        cmp byte [si], '/'
        je dump
        call endWord
        mov ax, 3D00h
        int 21h
        jc fail
        mov bx, ax
        mov ah, 3Fh
        mov cx, ScriptMax
        mov dx, script
        int 21h
        jc fail
        mov di, ax
        mov ah, 3Eh
        int 21h
        cmp di, 2
        jb fail
        mov ax, [script]
        mov [marksMax], ax
        mov word [nextItem], script + 2
        lea ax, [script + di]
        mov [itemsEnd], ax
        add ax, 15                  ; the screens go in paragraphs after the script
        shr ax, 4
        mov bx, cs
        add bx, ax
        mov [marksSegment], bx
        mov cx, ax
        mov ax, [marksMax]
        mov bx, ScreenParas
        mul bx
        add ax, cx
        mov si, ax                  ; paragraphs to keep
        mov ax, 40h                 ; every script starts with no shift keys down
        mov es, ax
        mov byte [es:17h], 0
        mov ax, 3516h
        int 21h
        mov [oldInt16], bx
        mov [oldInt16 + 2], es
        mov ax, 2516h
        mov dx, hook16
        int 21h
        mov dx, si
        mov ax, 3100h
        int 21h

dump:
        add si, 2
        call skipBlanks
        call endWord
        mov ax, 3516h               ; the resident copy is the one on INT 16h
        int 21h
        cmp dword [es:signature], 'TPKF'
        jne fail
        mov ah, 3Ch
        xor cx, cx
        int 21h
        jc fail
        mov bx, ax
        mov cx, [es:marksTaken]
        mov dx, [es:marksSegment]
.write:
        jcxz .trailer
        push cx
        push ds
        mov ds, dx
        push dx
        mov ah, 40h
        mov cx, 4002
        xor dx, dx
        int 21h
        pop dx
        pop ds
        pop cx
        jc fail
        add dx, ScreenParas
        dec cx
        jmp .write
.trailer:
        mov ax, [es:itemsEnd]
        sub ax, [es:nextItem]
        shr ax, 1
        mov [unplayed], ax
        mov ah, 40h
        mov cx, 2
        mov dx, unplayed
        int 21h
        jc fail
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h

failText:       db 'KEYFEED: cannot do it', 13, 10, '$'
unplayed:       dw 0

        align 16
script:
