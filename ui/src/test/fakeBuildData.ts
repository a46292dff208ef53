// Small build data for tests that render the whole window.
export const fakeBuildData = {
  LICENSE_DATA: {
    app: { name: "kivo", version: "0.1.0", license: "MIT", licenseFile: "LICENSE", licenseText: "text" },
    pageEcosystem: "npm",
    pageLibraries: [],
    nativeEcosystem: "Debian",
    nativeLibraries: [],
    carriedComponents: [],
  },
  BUILD_INFO: {
    appName: "kivo",
    version: "0.1.0",
    commit: "0".repeat(40),
    buildTimestamp: "2026-01-01T00:00:00.000Z",
    developer: { name: "Pelmorra" },
    documentation: { url: "https://example.org/" },
  },
};
