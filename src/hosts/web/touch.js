// Touch: a tap is a click, a finger drag a left drag, a long press or a two-finger tap the right
// button; an on-screen keyboard types through a text field the page keeps focused for it; a row
// of the PC's keys a phone lacks.

const typing = document.getElementById('typing');
const keyRow = document.getElementById('keys');
const LongPressMilliseconds = 500;
const DragSlop = 10; // CSS pixels a finger may wander and still tap

// The finger that leads, while the page decides what the gesture is: 'pending' until it moves,
// lifts, stays, or a second finger comes.
let gesture = null;

function touchDown(event) {
    if (gesture) {
        if (gesture.kind === 'pending') {
            clearTimeout(gesture.timer);
            gesture.kind = 'two';
        }
        gesture.fingers.add(event.pointerId);
        return;
    }
    gesture = {
        kind: 'pending',
        id: event.pointerId,
        fingers: new Set([event.pointerId]),
        x: event.clientX,
        y: event.clientY,
        timer: setTimeout(() => {
            if (gesture && gesture.kind === 'pending') {
                gesture.kind = 'right';
                setButtons(2);
                if (navigator.vibrate) navigator.vibrate(15);
            }
        }, LongPressMilliseconds),
    };
    pointAt(event.clientX, event.clientY);
}

function touchMove(event) {
    if (!gesture || event.pointerId !== gesture.id) return;
    if (gesture.kind === 'pending') {
        if (Math.hypot(event.clientX - gesture.x, event.clientY - gesture.y) <= DragSlop) return;
        clearTimeout(gesture.timer);
        gesture.kind = 'left';
        setButtons(1);
    }
    if (gesture.kind === 'left' || gesture.kind === 'right') pointAt(event.clientX, event.clientY);
}

function touchUp(event) {
    if (!gesture) return;
    gesture.fingers.delete(event.pointerId);
    if (gesture.kind === 'pending') {
        clearTimeout(gesture.timer);
        setButtons(1);
        setButtons(0);
    } else if (gesture.kind === 'two') {
        if (gesture.fingers.size > 0) return;
        setButtons(2);
        setButtons(0);
    } else if (event.pointerId === gesture.id) {
        setButtons(0);
    } else {
        return;
    }
    gesture = null;
}

// The browser took the fingers (a pinch to zoom): a press that began is let go.
function touchCancel(event) {
    if (!gesture) return;
    gesture.fingers.delete(event.pointerId);
    clearTimeout(gesture.timer);
    if (gesture.kind === 'left' || gesture.kind === 'right') setButtons(0);
    if (gesture.fingers.size === 0 || event.pointerId === gesture.id) gesture = null;
}

// The text field lies over the picture, out of sight, so that focusing it scrolls nothing.
function placeTyping() {
    typing.style.left = canvas.style.left;
    typing.style.top = canvas.style.top;
    typing.style.width = canvas.style.width;
    typing.style.height = canvas.style.height;
}

// What an on-screen keyboard or an input method sends has no key codes: the text it types and
// the line breaks and deletions it asks for.
typing.addEventListener('beforeinput', (event) => {
    switch (event.inputType) {
        case 'insertText':
        case 'insertReplacementText':
            typeText(event.data || (event.dataTransfer && event.dataTransfer.getData('text/plain')) || '');
            break;
        case 'insertLineBreak':
        case 'insertParagraph':
            pressKey('Enter');
            break;
        case 'deleteContentBackward':
            pressKey('Backspace');
            break;
        case 'deleteContentForward':
            pressKey('Delete');
            break;
        case 'insertFromPaste':
        case 'insertFromDrop':
            pasteText(event.dataTransfer ? event.dataTransfer.getData('text/plain') : event.data || '');
            break;
        default:
            return; // a composition goes on in the field until it ends
    }
    event.preventDefault();
});
typing.addEventListener('compositionend', (event) => {
    typeText(event.data);
    typing.value = '';
});
typing.addEventListener('input', (event) => {
    if (!event.isComposing) typing.value = '';
});

// The row of keys. Shift keys stay down until tapped again; the others are pressed and let go
// with whatever Shift is down. A tap keeps the keyboard where it was (the field or the screen).

for (const button of keyRow.querySelectorAll('button')) {
    const code = button.dataset.code;
    const shift = button.hasAttribute('aria-pressed');
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    onPress(button, () => {
        if (code === 'typing') {
            typing.focus({ preventScroll: true });
        } else if (shift) {
            const down = button.getAttribute('aria-pressed') !== 'true';
            button.setAttribute('aria-pressed', String(down));
            push({ kind: down ? 1 : 2, fields: [0, locks, 0], code });
        } else {
            pressKey(code, button.dataset.held ? [button.dataset.held] : []);
        }
    });
}

const keysToggle = document.getElementById('keysToggle');

function showKeyRow(shown) {
    document.body.classList.toggle('keys', shown);
    keysToggle.setAttribute('aria-pressed', String(shown));
    fit();
}

onPress(keysToggle, () => {
    const shown = !document.body.classList.contains('keys');
    localStorage.setItem('tpedit.keys', shown ? 'shown' : 'hidden');
    showKeyRow(shown);
});
// As the visitor last chose, else shown on a touch screen only.
const keysChosen = localStorage.getItem('tpedit.keys');
showKeyRow(keysChosen ? keysChosen === 'shown' : tpeditTouchScreen);
