// The page's layers and the one direction of their imports (ARCHITECTURE.md):
//
//   root → views → kit, state → host → model
//
// A folder imports only itself and the folders below it; the views do not
// import one another; nothing imports in a circle. Type-only imports count
// as arrows too. Tests follow the same rules as the code beside them, with
// the test helpers (test/, *TestKit, *Fixtures) open to every test.
// Run by `npm run lint:layers`, part of `npm test`.

/** Files that only tests and benchmarks use: those, the shared helpers and each folder's test kits. */
const testSide = "(^test/|^bench/|\\.test\\.tsx?$|TestKit\\.tsx?$|Fixtures\\.ts$)";
/** Packages that draw: React and everything made for it. */
const drawing = "^node_modules/(react|react-dom|recharts|lucide-react|clsx)/";
/** zustand's own entry binds a store to React; `zustand/vanilla` does not. */
const zustandReact = "^node_modules/zustand/esm/(index|react|traditional)\\.mjs$";

/** A layer may import only the paths named here, besides packages and itself. */
function onlyBelow(name, from, allowed) {
  return {
    name,
    comment: `${from} may import only ${allowed.join(", ")}`,
    severity: "error",
    from: { path: `^${from}`, pathNot: testSide },
    to: {
      pathNot: [`^${from}`, "^node_modules/", ...allowed.map((folder) => `^${folder}`)],
      dependencyTypesNot: ["core"],
    },
  };
}

module.exports = {
  forbidden: [
    {
      name: "no-circular",
      comment: "No file reaches itself through its imports.",
      severity: "error",
      from: {},
      to: { circular: true },
    },
    onlyBelow("model-imports-model", "model/", []),
    onlyBelow("host-imports-model", "host/", ["model/"]),
    onlyBelow("state-imports-host-and-model", "state/", ["host/", "model/"]),
    onlyBelow("kit-imports-host-and-model", "kit/", ["host/", "model/"]),
    onlyBelow("views-import-the-layers-below", "views/", ["kit/", "state/", "host/", "model/"]),
    onlyBelow("root-imports-the-page", "root/", ["views/", "kit/", "state/", "host/", "model/"]),
    {
      name: "views-stay-apart",
      comment: "A view does not import another view; what two views share goes below them.",
      severity: "error",
      from: { path: "^views/([^/]+)/" },
      to: { path: "^views/", pathNot: "^views/$1/" },
    },
    {
      name: "tests-stay-in-their-layer",
      comment:
        "A test imports its own layer, the layers below and the test helpers; the root's test kit, which mounts the whole page, is open to the views' tests.",
      severity: "error",
      from: { path: "^(model|host|state|kit)/.*\\.test\\.tsx?$" },
      to: { path: "^(root|views)/" },
    },
    {
      name: "model-draws-nothing",
      comment: "The model holds no React: no component, no hook, no store bound to React.",
      severity: "error",
      from: { path: "^model/" },
      to: { path: [drawing, zustandReact] },
    },
    {
      name: "host-and-state-draw-nothing",
      comment: "The gateway and the stores' wiring hold no component.",
      severity: "error",
      from: { path: "^(host|state)/", pathNot: testSide },
      to: { path: "^node_modules/(react-dom|recharts|lucide-react|clsx)/" },
    },
    {
      name: "code-does-not-import-tests",
      comment: "Only tests import the test helpers and test kits.",
      severity: "error",
      from: { pathNot: testSide },
      to: { path: testSide },
    },
    {
      name: "nothing-imports-the-benchmarks",
      severity: "error",
      from: { pathNot: "^bench/" },
      to: { path: "^bench/" },
    },
    {
      name: "not-to-unresolvable",
      comment: "Every import leads to a file.",
      severity: "error",
      from: {},
      to: { couldNotResolve: true },
    },
  ],
  options: {
    doNotFollow: { path: "^node_modules/" },
    exclude: { path: "^\\.\\./dist/" },
    tsPreCompilationDeps: true,
    tsConfig: { fileName: "tsconfig.json" },
    enhancedResolveOptions: {
      exportsFields: ["exports"],
      conditionNames: ["import", "default"],
      mainFields: ["module", "main", "types"],
    },
  },
};
