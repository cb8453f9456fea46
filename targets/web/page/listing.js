// A listing on the page: the lines of --list ("SSSS:OOOO<tab>length<tab>text") as a table
// a screen reader reads row by row, with Copy and Download of the lines themselves.
export class Listing {
    // Fills container (an element of class "listing") with the controls and the table.
    constructor(container) {
        this.lines = [];
        this.fileName = "listing.txt";
        this.url = null;
        const bar = document.createElement("div");
        bar.className = "bar";
        this.copyButton = document.createElement("button");
        this.copyButton.type = "button";
        this.copyButton.textContent = "Copy";
        this.copyButton.className = "listing-copy";
        this.download = document.createElement("a");
        this.download.textContent = "Download";
        this.download.className = "listing-download";
        this.download.href = "#";
        bar.append(this.copyButton, this.download);
        const scroll = document.createElement("div");
        scroll.className = "table-scroll";
        // A region that scrolls is a stop for the keyboard, so it is named.
        scroll.tabIndex = 0;
        scroll.setAttribute("role", "region");
        scroll.setAttribute("aria-label", "The listing's rows");
        this.table = document.createElement("table");
        this.table.className = "listing-table";
        this.table.innerHTML = "<caption></caption><thead><tr><th scope=\"col\">Offset</th>" +
            "<th scope=\"col\">Length</th><th scope=\"col\">Text</th></tr></thead><tbody></tbody>";
        scroll.append(this.table);
        container.replaceChildren(bar, scroll);
        this.copyButton.addEventListener("click", () => this.copy());
    }

    // Shows lines (without their ends) as the whole listing, downloaded as fileName.
    show(lines, fileName, caption) {
        this.lines = lines;
        this.fileName = fileName;
        this.table.caption.textContent = caption;
        const body = this.table.tBodies[0];
        body.replaceChildren(...lines.map((line) => {
            const row = document.createElement("tr");
            for (const field of splitLine(line)) {
                const cell = document.createElement("td");
                cell.textContent = field;
                row.append(cell);
            }
            return row;
        }));
        if (this.url) URL.revokeObjectURL(this.url);
        this.url = URL.createObjectURL(new Blob([this.text()], { type: "text/plain" }));
        this.download.href = this.url;
        this.download.download = fileName;
    }

    // The listing as --list prints it.
    text() {
        return listingText(this.lines);
    }

    async copy() {
        try {
            await navigator.clipboard.writeText(this.text());
        } catch {
            const range = document.createRange();
            range.selectNodeContents(this.table.tBodies[0]);
            getSelection().removeAllRanges();
            getSelection().addRange(range);
            document.execCommand("copy");
        }
    }
}

// A --list line's three fields: "SSSS:OOOO", the length, the text (which may hold tabs).
export function splitLine(line) {
    const first = line.indexOf("\t");
    const second = line.indexOf("\t", first + 1);
    return [line.slice(0, first), line.slice(first + 1, second), line.slice(second + 1)];
}

// Lines as a text, each with its end.
export const listingText = (lines) => lines.map((line) => `${line}\n`).join("");

// What a screen reader is told when report number (from 1) of a listing is on the screen,
// or null where the listing has no such line.
export function reportAnnouncement(lines, number) {
    const line = lines[number - 1];
    if (line === undefined) return null;
    const [at, length, text] = splitLine(line);
    return `Report ${number} of ${lines.length}, at ${at}, ${length} characters: ${text}`;
}
