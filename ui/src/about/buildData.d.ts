// Modules made when the page is built (tools/licenses/vitePlugin.ts).
declare module "virtual:kivo/license-data" {
  export const LICENSE_DATA: import("@/about/types").LicenseData;
}

declare module "virtual:kivo/build-info" {
  export const BUILD_INFO: import("@/about/types").BuildInfo;
}
