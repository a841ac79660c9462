; The feeder of the DOS tests: a resident program that plays a script of keys and mouse
; readings into the program and copies the screen at the script's marks.
;
;   KEYFEED script      loads the script and stays resident on INT 16h, 28h and 33h
;   KEYFEED /D file     writes what it saw to file: each mark (4000 bytes of cells with the
;                       mouse pointer taken off, the cursor word, then the cell the driver drew
;                       the pointer on or FFFFh), each mouse reading (buttons, x, y, motion x,
;                       motion y), then a word: how many script words were never played
;
; The script: a word giving the number of marks, a word giving the number of mouse readings,
; then items of words:
;   FF00h               mark: copy the screen and the cursor
;   FE00h, mask:value   the keyboard flag byte := (byte & ~mask) | (value & mask)
;   FD00h               a mouse reading: send its number on COM1, wait there for any byte (the
;                       runner has moved the mouse), then take the driver's buttons, position
;                       and motion
;   anything else       a key code (scan << 8 | character)
;
; Items are handed out one key, flag change or mouse reading at a time, with the key buffer
; empty, at DOS's idle call (INT 28h) once the program has twice been through its input loop
; (polling the keyboard or the mouse) and found nothing to do: it meets each item after it has
; dealt with the one before and with all that followed from it (a drag's carried motion), just
; as a user's actions would reach it. Idle calls in waits for the clock, which poll no input,
; hand out nothing. A read that waits for a key is handed items until one is a key. Marks cost
; no hand-out: a mark copies the screen as the program left it when the next item is due.
;
; The program sees the mouse only as the readings leave it: the buttons and position of the
; last reading (or where it put the pointer itself) and the motion of the readings since its
; last motion read. Showing, hiding and placing the pointer go to the driver, which draws it.

        org 100h
        cpu 386

ScreenParas     equ 251             ; 4000 cell bytes + cursor word + pointer word, in paragraphs
ScriptMax       equ 16384
ReadingBytes    equ 10
ComPort         equ 3F8h

start:  jmp install

signature:      db 'TPKF'
oldInt16:       dd 0
nextItem:       dw 0
itemsEnd:       dw 0
marksTaken:     dw 0
marksMax:       dw 0
marksSegment:   dw 0
oldInt33:       dd 0
readingsTaken:  dw 0
readingsMax:    dw 0
readingsSegment: dw 0
inputPolled:    db 0
inputIdles:     db 0
oldInt28:       dd 0
mouseButtons:   dw 0
mouseX:         dw 0
mouseY:         dw 0
motionX:        dw 0
motionY:        dw 0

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
        mov byte [cs:inputPolled], 1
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

hook33:
        cmp ax, 03h
        je .position
        cmp ax, 0Bh
        je .motion
        cmp ax, 00h
        je .reset
        cmp ax, 04h
        je .place
        jmp far [cs:oldInt33]
.position:
        mov byte [cs:inputPolled], 1
        mov bx, [cs:mouseButtons]
        mov cx, [cs:mouseX]
        mov dx, [cs:mouseY]
        iret
.motion:
        mov byte [cs:inputPolled], 1
        xor cx, cx
        xor dx, dx
        xchg cx, [cs:motionX]
        xchg dx, [cs:motionY]
        iret
.reset:
        pushf
        call far [cs:oldInt33]
        mov word [cs:motionX], 0
        mov word [cs:motionY], 0
        call takePosition
        iret
.place:
        pushf
        call far [cs:oldInt33]
        call takePosition
        iret

; DOS's idle call: the next item at the second idle call in a row that follows input polls.
; A single one may come from a wait for the clock right after the pass that took the last item.
hook28:
        cmp byte [cs:inputPolled], 0
        mov byte [cs:inputPolled], 0
        je .clock
        inc byte [cs:inputIdles]
        cmp byte [cs:inputIdles], 2
        jb .chain
        call feed
.clock:
        mov byte [cs:inputIdles], 0
.chain:
        jmp far [cs:oldInt28]

; Calls the mouse driver's function AX for its effect only.
driver:
        push bx
        push cx
        push dx
        push si
        push di
        push es
        pushf
        call far [cs:oldInt33]
        pop es
        pop di
        pop si
        pop dx
        pop cx
        pop bx
        ret

; The position as the driver has it, after a reset or the program placing the pointer.
takePosition:
        push ax
        push bx
        push cx
        push dx
        mov ax, 03h
        pushf
        call far [cs:oldInt33]
        mov [cs:mouseX], cx
        mov [cs:mouseY], dx
        pop dx
        pop cx
        pop bx
        pop ax
        ret

; Asks the runner for the next mouse action and takes the reading it leaves (feed's registers).
takeReading:
        sti
        mov dx, ComPort + 5
.send:
        in al, dx
        test al, 20h
        jz .send
        mov dx, ComPort
        mov al, [cs:readingsTaken]
        out dx, al
        mov dx, ComPort + 5
.wait:
        in al, dx
        test al, 01h
        jz .wait
        mov dx, ComPort
        in al, dx
        mov ax, 03h
        pushf
        call far [cs:oldInt33]
        mov [cs:mouseButtons], bx
        mov [cs:mouseX], cx
        mov [cs:mouseY], dx
        mov ax, 0Bh
        pushf
        call far [cs:oldInt33]
        add [cs:motionX], cx
        add [cs:motionY], dx
        mov ax, [cs:readingsTaken]
        cmp ax, [cs:readingsMax]
        jae .full
        inc word [cs:readingsTaken]
        imul di, ax, ReadingBytes
        mov es, [cs:readingsSegment]
        mov ax, [cs:mouseButtons]
        stosw
        mov ax, [cs:mouseX]
        stosw
        mov ax, [cs:mouseY]
        stosw
        mov ax, cx
        stosw
        mov ax, dx
        stosw
.full:
        ret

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
        cmp ax, 0FD00h
        je .reading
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
.reading:
        call takeReading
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

; Copies the text screen and the cursor word into the next mark's slot (DS = 40h), with the
; driver's pointer hidden for the copy; then the first cell the shown pointer changes, if any.
copyScreen:
        mov ax, [cs:marksTaken]
        cmp ax, [cs:marksMax]
        jae .full
        inc word [cs:marksTaken]
        mov bx, ScreenParas
        mul bx
        add ax, [cs:marksSegment]
        mov es, ax
        mov bx, 0B800h
        cmp byte [49h], 7
        jne .colour
        mov bx, 0B000h
.colour:
        mov ax, 02h
        call driver
        push ds
        mov ds, bx
        xor si, si
        xor di, di
        mov cx, 2000
        rep movsw
        pop ds
        mov ax, [50h]               ; page 0's cursor: column low, row high
        stosw
        mov ax, 01h
        call driver
        push ds
        mov ds, bx
        xor si, si
        xor di, di
        mov cx, 2000
        repe cmpsw
        pop ds
        mov ax, 0FFFFh
        je .pointer
        mov ax, 1999
        sub ax, cx
.pointer:
        mov [es:4002], ax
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
        cmp di, 4
        jb fail
        mov ax, [script]
        mov [marksMax], ax
        mov ax, [script + 2]
        mov [readingsMax], ax
        mov word [nextItem], script + 4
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
        add ax, cx                  ; then the readings
        mov bx, cs
        add bx, ax
        mov [readingsSegment], bx
        mov si, ax
        imul ax, [readingsMax], ReadingBytes
        add ax, 15
        shr ax, 4
        add si, ax                  ; paragraphs to keep
        mov dx, ComPort + 3         ; COM1 at 9600 bits a second, 8 bits, no parity, DTR and RTS on
        mov al, 80h
        out dx, al
        mov dx, ComPort
        mov al, 12
        out dx, al
        inc dx
        xor al, al
        out dx, al
        mov dx, ComPort + 3
        mov al, 03h
        out dx, al
        mov dx, ComPort + 4
        out dx, al
        mov ax, 3533h
        int 21h
        mov [oldInt33], bx
        mov [oldInt33 + 2], es
        mov ax, 2533h
        mov dx, hook33
        int 21h
        mov ax, 3528h
        int 21h
        mov [oldInt28], bx
        mov [oldInt28 + 2], es
        mov ax, 2528h
        mov dx, hook28
        int 21h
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
        jcxz .readings
        push cx
        push ds
        mov ds, dx
        push dx
        mov ah, 40h
        mov cx, 4004
        xor dx, dx
        int 21h
        pop dx
        pop ds
        pop cx
        jc fail
        add dx, ScreenParas
        dec cx
        jmp .write
.readings:
        push ds
        imul cx, [es:readingsTaken], ReadingBytes
        mov ds, [es:readingsSegment]
        mov ah, 40h
        xor dx, dx
        int 21h
        pop ds
        jc fail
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
