// Put before emscripten's runtime in glyphery-node.js.
//
// The game's WebAssembly is compiled from the first line of the script, while the rest of
// the runtime is set up (emscripten's own start reads and compiles it only after that).
{
  const compiled = WebAssembly.compile(require("fs").readFileSync(__filename.replace(/\.js$/, ".wasm")));
  Module["instantiateWasm"] = (imports, receive) => {
    compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((e) => abort("the game's WebAssembly does not load: " + e));
    return {};
  };
}
