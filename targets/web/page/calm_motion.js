// Calm motion: what the page shows changes colour at most 3 times a second while the
// visitor asks for reduced motion, in the system's settings or with the page's own
// checkbox (#calm-motion, in the header).
const query = matchMedia("(prefers-reduced-motion: reduce)");
const checkbox = () => document.getElementById("calm-motion");

// Whether motion is to be calm now.
export function calmMotion() {
    return query.matches || Boolean(checkbox()?.checked);
}

// Calls callback(calmMotion()) each time either setting changes.
export function onCalmMotionChange(callback) {
    const changed = () => callback(calmMotion());
    query.addEventListener("change", changed);
    checkbox()?.addEventListener("change", changed);
}
