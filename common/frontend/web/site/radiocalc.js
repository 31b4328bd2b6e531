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

  // The WebAssembly is fetched and compiled while the scripts load, once for every session.
  const compiled = WebAssembly.compileStreaming(fetch(program + ".wasm")).catch(() =>
    fetch(program + ".wasm")
      .then((r) => r.arrayBuffer())
      .then((b) => WebAssembly.compile(b))
  );
  import("./page/main.js").then((page) => page.run(program, compiled));
})();
