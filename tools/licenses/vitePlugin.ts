// Serves LICENSE_DATA and BUILD_INFO to the page as modules made when the page is built, so
// nothing generated lives in the source tree (the build time changes with every build).
import { resolve } from "node:path";
import { buildInfoModule, collectBuildInfo, collectLicenseData, licenseDataModule } from "./collect";

export const LICENSE_DATA_MODULE = "virtual:kivo/license-data";
export const BUILD_INFO_MODULE = "virtual:kivo/build-info";

// Written against the plugin hooks it uses rather than vite's types: this folder has no
// node_modules of its own to find them in.
export interface BuildDataPlugin {
  name: string;
  resolveId(id: string): string | null;
  load(id: string): string | null;
}

export function kivoBuildData(pageDir: string): BuildDataPlugin {
  const repoDir = resolve(pageDir, "..");
  const ids = new Map([
    [LICENSE_DATA_MODULE, () => licenseDataModule(collectLicenseData({ repoDir, pageDir }))],
    [BUILD_INFO_MODULE, () => buildInfoModule(collectBuildInfo(repoDir))],
  ]);
  return {
    name: "kivo-build-data",
    resolveId(id) {
      return ids.has(id) ? `\0${id}` : null;
    },
    load(id) {
      const make = id.startsWith("\0") ? ids.get(id.slice(1)) : undefined;
      return make ? make() : null;
    },
  };
}
