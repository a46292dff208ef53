// One door to the generated modules, so tests can put their own data in its place.
export { LICENSE_DATA } from "virtual:kivo/license-data";
export { BUILD_INFO } from "virtual:kivo/build-info";
