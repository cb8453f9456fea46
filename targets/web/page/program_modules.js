// The programs' WebAssembly build (quenchip.js, quenlow.js), each fetched and compiled once,
// and the listing they make of a file without a run: the ROM view's compare and the
// real-PC view's listing use the same walk as a run does.
const modules = {};

// What the page asks a run for, as the WebAssembly glue takes it.
export const RUN_WHOLE = 0;
export const LIST_ROM = 1;
export const LIST_SEGMENT = 2;

// A promise of { create, module } for program; a failed fetch is asked again next time.
export function programModule(program) {
    modules[program] ??= Promise.all([
        import(`./${program}.js`),
        WebAssembly.compileStreaming(fetch(`${program}.wasm`)),
    ]).then(([script, module]) => ({ create: script.default, module }))
        .catch((error) => {
            delete modules[program];
            throw error;
        });
    return modules[program];
}

// Starts program with page as its side of the device (see the ROM view's Run).
export async function startProgram(program, page) {
    const { create, module } = await programModule(program);
    return create({
        page,
        instantiateWasm: (imports, done) => {
            WebAssembly.instantiate(module, imports).then((instance) => done(instance));
            return {};
        },
    });
}

// The listing of file (a Blob with a name) by program: as --list --rom gives it (LIST_ROM),
// or of the file as the segment itself (LIST_SEGMENT). Resolves to { lines, problem }, problem
// being the program's line on a file it cannot use, or null.
export function listingOf(program, file, kind) {
    return new Promise((resolve, reject) => {
        const lines = [];
        let problem = null;
        const page = {
            runKind: () => kind,
            fileSize: () => file.size,
            fileName: () => file.name,
            readFile: async (offset, length) => {
                try {
                    return new Uint8Array(await file.slice(offset, offset + length).arrayBuffer());
                } catch {
                    return null;
                }
            },
            problem: (line) => { problem = line; },
            notice: () => {},
            listingLine: (line) => lines.push(line),
            listingEnd: () => {},
            ended: () => resolve({ lines, problem }),
            fail: (report) => reject(new Error(report)),
        };
        startProgram(program, page).catch(reject);
    });
}
