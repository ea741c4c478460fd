// The line under the picture: what the page has to say, with buttons for what to do next.
const status = document.getElementById("status");

export function say(text, actions) {
    status.textContent = text;
    for (const [label, act] of actions || []) {
        const b = document.createElement("button");
        b.textContent = label;
        b.addEventListener("click", () => {
            // The keyboard goes to the picture, unless the action gave it elsewhere.
            const before = document.activeElement;
            act();
            const now = document.activeElement;
            if (!now || now === before || now === b || now === document.body) {
                document.getElementById("screen").focus({ preventScroll: true });
            }
        });
        status.appendChild(b);
    }
}
