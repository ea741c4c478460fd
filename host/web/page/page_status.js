// The line under the picture: what the page has to say, with buttons for what to do next.
const status = document.getElementById("status");

export function say(text, actions) {
    status.textContent = text;
    for (const [label, act] of actions || []) {
        const b = document.createElement("button");
        b.textContent = label;
        b.addEventListener("click", act);
        status.appendChild(b);
    }
}
