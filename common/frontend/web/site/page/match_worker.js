// The Match panel's solver, away from the page's thread: zdesign's module (never run as the
// dialog) in a worker, its one call radiocalc_match answering each message. The first message
// brings the compiled module; each one zmatch's arguments (one a line) and the load file to write
// where they name it.
importScripts("../zdesign.js");

let solver = null;
onmessage = (e) => {
  const { compiled, args, load } = e.data;
  if (!solver) {
    solver = radiocalc_zdesign({
      noInitialRun: true,
      radiocalc: {},
      print: () => {},
      printErr: () => {},
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
        return {};
      },
    });
  }
  solver.then((module) => {
    if (load) {
      try {
        module.FS.mkdir("/match");
      } catch (error) {
        // made already
      }
      module.FS.writeFile("/match/" + load.name, load.bytes);
    }
    postMessage(module.ccall("radiocalc_match", "string", ["string"], [args]));
  }).catch((error) => postMessage(JSON.stringify({ status: 70, error: String(error) })));
};
