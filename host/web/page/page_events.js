// The page's hooks: a module tells what happened, others that care listen.
//
//   "picture"  {mod}             a new picture of `mod` is in the canvas
//   "run"      {name, argv, script}  a first program starts (a new run)
//   "ended"    {name, code}      the run's first program has ended
//   "key"      {mod}             a key goes to `mod`, the foreground instance, next
const hub = new EventTarget();

export function on(name, listener) {
    hub.addEventListener(name, e => listener(e.detail));
}

export function emit(name, detail) {
    hub.dispatchEvent(new CustomEvent(name, { detail }));
}
