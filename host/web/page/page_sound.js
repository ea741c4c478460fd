// The bell: every BEL the program writes (kalderon's beep when a drawing ends among them)
// sounds through Web Audio as the window's does: a square wave of 896 Hz for 150 ms, bells
// in a burst as one beep. Browsers let a page sound only after a gesture: the first key or
// click starts the sound. The mute switch is remembered across visits.
import { on } from "./page_events.js";
import { focusPicture } from "./page_picture.js";
import { pc } from "./page_state.js";

const TONE_HZ = 896;
const BEEP_S = 0.150;
const LEVEL = 4000 / 32768;  // the window's amplitude: a speaker, not a siren
const MUTE_KEY = "pc.muted";

const button = document.getElementById("sound");
let audio = null;     // the AudioContext, made at the first gesture
let playingUntil = 0;  // audio time the beep playing now ends
let seen = null;       // the bell count of the run's last picture

const sound = { muted: false, rung: 0, sounded: 0 };
pc.sound = sound;

try {
    sound.muted = localStorage.getItem(MUTE_KEY) === "1";
} catch (e) {
    console.warn("the page cannot remember the mute switch: " + e);
}

function show() {
    button.textContent = sound.muted ? "Sound off" : "Sound on";
    button.setAttribute("aria-pressed", sound.muted ? "true" : "false");
}

function start() {
    if (audio === null && window.AudioContext) audio = new AudioContext();
    if (audio && audio.state === "suspended") audio.resume().catch(e => console.warn("no sound: " + e));
}

function ring() {
    sound.rung++;
    if (sound.muted || audio === null || audio.state !== "running") return;
    const now = audio.currentTime;
    // A bell while more than half a beep is still to play adds none.
    if (playingUntil - now > BEEP_S / 2) return;
    const from = Math.max(now, playingUntil);
    const tone = audio.createOscillator();
    tone.type = "square";
    tone.frequency.value = TONE_HZ;
    const gain = audio.createGain();
    gain.gain.value = LEVEL;
    tone.connect(gain).connect(audio.destination);
    tone.start(from);
    tone.stop(from + BEEP_S);
    playingUntil = from + BEEP_S;
    sound.sounded++;
}

on("run", () => { seen = null; });
on("picture", ({ mod }) => {
    const bells = mod._pc_page_bells() >>> 0;
    if (seen !== null && bells !== seen) ring();
    seen = bells;
});

for (const kind of ["pointerdown", "keydown"]) window.addEventListener(kind, start, { capture: true });

button.addEventListener("click", () => {
    sound.muted = !sound.muted;
    try {
        localStorage.setItem(MUTE_KEY, sound.muted ? "1" : "0");
    } catch (e) {
        console.warn("the page cannot remember the mute switch: " + e);
    }
    show();
    focusPicture();
});
show();
