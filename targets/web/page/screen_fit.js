// The screen's size on the page: the picture as large as its parent's width (and the
// window's height) allows, at a whole number of device pixels for each of its pixels where
// one fills at least 80 % of that width, otherwise simply scaled to fit (the page samples it
// nearest-neighbour, image-rendering: pixelated).
const WHOLE_SCALE_FILL = 0.8;

// The CSS width of a picture width x height pixels in a box availableWidth x availableHeight
// CSS pixels, at ratio device pixels a CSS pixel. A scaled picture is a whole number of
// device pixels wide and high (a step of width / g by height / g, g their greatest common
// divisor), so that each of its pixels lands where nearest-neighbour sampling puts it.
export function fittedWidth(width, height, availableWidth, availableHeight, ratio) {
    const fit = Math.max(1, Math.min(availableWidth, availableHeight * width / height));
    const whole = Math.floor(fit * ratio / width);
    if (whole >= 1 && whole * width >= WHOLE_SCALE_FILL * fit * ratio) return whole * width / ratio;
    const step = width / divisor(width, height);
    return Math.max(step, Math.floor(fit * ratio / step) * step) / ratio;
}

const divisor = (a, b) => (b === 0 ? a : divisor(b, a % b));

// The width of element's parent that its content may take, in CSS pixels, never more than
// the viewport's.
function availableWidth(parent) {
    const style = getComputedStyle(parent);
    const inner = parent.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    return Math.min(inner, document.documentElement.clientWidth);
}

// Sets element's CSS width and height to the best size for a width x height picture in its
// parent, and keeps it so as the parent, the window or the device pixel ratio change.
export function fitScreen(element, width, height) {
    const parent = element.parentElement;
    const fit = () => {
        const cssWidth = fittedWidth(width, height, availableWidth(parent), window.innerHeight, devicePixelRatio);
        element.style.width = `${cssWidth}px`;
        element.style.height = `${cssWidth * height / width}px`;
    };
    new ResizeObserver(fit).observe(parent);
    window.addEventListener("resize", fit);
    const watchRatio = () => {
        matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener("change", () => {
            fit();
            watchRatio();
        }, { once: true });
    };
    watchRatio();
    fit();
}
