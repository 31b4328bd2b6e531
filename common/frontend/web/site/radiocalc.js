// The page's first script: it chooses the program (?rangecalc, ?zdesign), asks for the program's
// WebAssembly before anything else (its script runs in the session's worker), and runs the page's modules (page/main.js). It is
// a classic script so that a page opened from a file, where browsers run no modules, can still
// say how to serve the site.
"use strict";

(function () {
  const $ = (id) => document.getElementById(id);
  if (location.protocol === "file:") {
    $("unserved").hidden = false;
    return;
  }
  const program = location.search.replace(/^\?/, "").split("&")[0];
  if (program !== "rangecalc" && program !== "zdesign") {
    $("chooser").hidden = false;
    return;
  }

  // The first session's program starts in its worker at once, while the page's modules load:
  // the worker fetches and compiles the WebAssembly, and hands the compiled module back for the
  // sessions after it and the solver.
  const worker = new Worker("page/program_worker.js?" + program + "&compile");
  const compiled = new Promise((resolve) => {
    const heard = (e) => {
      if (e.data.kind !== "compiled") return;
      worker.removeEventListener("message", heard);
      resolve(e.data.compiled);
    };
    worker.addEventListener("message", heard);
  });
  import("./page/main.js").then((page) => page.run(program, compiled, worker));
})();
