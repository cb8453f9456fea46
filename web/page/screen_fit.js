// The size a width x height picture is shown at: as large as its parent's width (and the
// viewport) allow, at a whole number of device pixels per picture pixel where one fills at
// least 80 % of the room, else fitted exactly (the element drawn nearest-neighbour).
const WHOLE_FILL = 0.8;

function place(element, width, height) {
    const parent = element.parentElement;
    const style = getComputedStyle(parent);
    const inner = parent.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const full = document.fullscreenElement === parent;
    const roomWidth = Math.min(inner, document.documentElement.clientWidth);
    const roomHeight = full ? parent.clientHeight : window.innerHeight;
    const ratio = window.devicePixelRatio || 1;
    const most = Math.min((roomWidth * ratio) / width, (roomHeight * ratio) / height);
    const whole = Math.floor(most);
    const scale = whole >= 1 && whole >= WHOLE_FILL * most ? whole : most;
    // CSS pixels rounded down to a device pixel, so that the picture never overflows.
    element.style.width = `${Math.floor(width * scale) / ratio}px`;
    element.style.height = `${Math.floor(height * scale) / ratio}px`;
}

// Sizes element (CSS width and height) for a width x height picture, and keeps it so as
// the window, its parent, the device pixel ratio or the fullscreen state change.
export function fitScreen(element, width, height) {
    const again = () => place(element, width, height);
    new ResizeObserver(again).observe(element.parentElement);
    window.addEventListener("resize", again);
    document.addEventListener("fullscreenchange", again);
    const watchRatio = () => matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`)
        .addEventListener("change", () => { again(); watchRatio(); }, { once: true });
    watchRatio();
    again();
}
