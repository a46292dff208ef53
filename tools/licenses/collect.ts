// Gathers what the licences and about sheets show, from the dependencies this build really uses:
// the page's npm lock file with each package's own licence file, the Debian packages of
// deps/debian.txt with their installed versions and copyright files, and the components the
// program carries beside them.
import { execFileSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { basename, join } from "node:path";
import type { AppLicense, BuildInfo, CarriedComponent, LicenseData, LicenseEntry } from "../../ui/src/about/types";

/** What the Debian side of the machine reports; tests hand in their own. */
export interface DebianQuery {
  /** The installed version, or null when the package is not installed. */
  version(pkg: string): string | null;
  /** The package's copyright file, or null when there is none. */
  copyrightPath(pkg: string): string | null;
}

export const APP_NAME = "kivo";
export const DEFAULT_DEVELOPER_NAME = "Pelmorra";
export const DEFAULT_DOCUMENTATION_URL = "https://pelmorra.com/kivo/docs";

// Dev-only packages are build tools and do not ship, except the one whose output is the page's
// style sheet (it carries the stylesheet's reset and utilities).
const SHIPPED_BUILD_TOOLS = new Set(["tailwindcss"]);

const LICENSE_FILE = /^(licen[cs]e|copying|unlicense)(\b|[._-]|$)/i;

function byName(a: LicenseEntry, b: LicenseEntry): number {
  if (a.name !== b.name) return a.name < b.name ? -1 : 1;
  return a.version < b.version ? -1 : a.version > b.version ? 1 : 0;
}

/** The licence file of a package folder: LICENSE before LICENSE.md and the like, then COPYING. */
export function findLicenseFile(dir: string): string | null {
  let names: string[];
  try {
    names = readdirSync(dir);
  } catch {
    return null;
  }
  const found = names
    .filter((name) => LICENSE_FILE.test(name) && statSync(join(dir, name)).isFile())
    .sort((a, b) => a.length - b.length || (a < b ? -1 : 1));
  return found.length > 0 ? found[0] : null;
}

function readText(path: string): string {
  return readFileSync(path, "utf8").replace(/\r\n?/g, "\n");
}

function packageNameOf(lockKey: string): string {
  const at = lockKey.lastIndexOf("node_modules/");
  return lockKey.slice(at + "node_modules/".length);
}

function licenseOf(entry: { license?: unknown }, dir: string): string {
  if (typeof entry.license === "string") return entry.license;
  try {
    const manifest = JSON.parse(readFileSync(join(dir, "package.json"), "utf8"));
    if (typeof manifest.license === "string") return manifest.license;
    if (manifest.license && typeof manifest.license.type === "string") return manifest.license.type;
  } catch {
    // No manifest to ask: the lock file's silence stands.
  }
  return "";
}

/** The page's shipped packages, one entry per installed copy, from the lock file beside node_modules. */
export function collectNpmPackages(projectDir: string): LicenseEntry[] {
  const lock = JSON.parse(readFileSync(join(projectDir, "package-lock.json"), "utf8"));
  const entries: LicenseEntry[] = [];
  for (const [key, entry] of Object.entries<Record<string, unknown>>(lock.packages ?? {})) {
    if (!key.includes("node_modules/") || entry.link) continue;
    const name = packageNameOf(key);
    const devOnly = entry.dev === true || entry.devOptional === true;
    if (devOnly && !SHIPPED_BUILD_TOOLS.has(name)) continue;
    const dir = join(projectDir, key);
    // Optional packages for other platforms are in the lock but not on disk; they are not used.
    if (!existsSync(dir)) continue;
    const version = typeof entry.version === "string" ? entry.version : "";
    // The same version installed at two places is one library.
    if (entries.some((known) => known.name === name && known.version === version)) continue;
    const file = findLicenseFile(dir);
    entries.push({
      name,
      version,
      license: licenseOf(entry, dir),
      licenseFile: file,
      licenseText: file ? readText(join(dir, file)) : null,
    });
  }
  return entries.sort(byName);
}

/** The package names of deps/debian.txt, without comments and blank lines. */
export function readDebianList(text: string): string[] {
  return text
    .split("\n")
    .map((line) => line.replace(/#.*/, "").trim())
    .filter((line) => line !== "");
}

/**
 * The licence of a machine-readable Debian copyright file: the License field of the paragraph
 * for "Files: *"; empty for the older free-form files, which name no licence in a fixed place.
 */
export function debianLicense(copyright: string): string {
  if (!/^Format:\s*\S/m.test(copyright)) return "";
  for (const paragraph of copyright.split(/\n\s*\n/)) {
    const files = /^Files:\s*(.*)$/m.exec(paragraph);
    if (!files || !files[1].trim().split(/\s+/).includes("*")) continue;
    const license = /^License:[ \t]*(.*)$/m.exec(paragraph);
    return license ? license[1].trim() : "";
  }
  return "";
}

export function collectDebianPackages(packages: readonly string[], query: DebianQuery): LicenseEntry[] {
  const entries: LicenseEntry[] = [];
  for (const pkg of new Set(packages)) {
    const version = query.version(pkg);
    if (version === null) {
      console.warn(`licences: Debian package ${pkg} is not installed; it is left out`);
      continue;
    }
    const path = query.copyrightPath(pkg);
    const text = path ? readText(path) : null;
    entries.push({
      name: pkg,
      version,
      license: text ? debianLicense(text) : "",
      licenseFile: path ? basename(path) : null,
      licenseText: text,
    });
  }
  return entries.sort(byName);
}

let installed: Map<string, string> | null = null;

// One dpkg-query for the whole system: asking package by package costs seconds.
function installedVersions(): Map<string, string> {
  if (installed) return installed;
  installed = new Map();
  try {
    const out = execFileSync("dpkg-query", ["-W", "-f=${Package}\t${db:Status-Status}\t${Version}\n"], {
      encoding: "utf8",
      stdio: ["ignore", "pipe", "ignore"],
      maxBuffer: 64 * 1024 * 1024,
    });
    for (const line of out.split("\n")) {
      const [pkg, status, version] = line.split("\t");
      if (status === "installed" && version) installed.set(pkg, version);
    }
  } catch {
    // No dpkg here (not a Debian machine): every package counts as not installed.
  }
  return installed;
}

export const systemDebian: DebianQuery = {
  version: (pkg) => installedVersions().get(pkg) ?? null,
  copyrightPath(pkg) {
    const path = `/usr/share/doc/${pkg}/copyright`;
    return existsSync(path) ? path : null;
  },
};

/**
 * The program's version: KIVO_VERSION, which the CMake build hands to the page's build, or else
 * the version on the project line of CMakeLists.txt, where it is written (a page built by hand).
 */
export function appVersion(repoDir: string, env: NodeJS.ProcessEnv = process.env): string {
  if (env.KIVO_VERSION) return env.KIVO_VERSION;
  const cmakeLists = join(repoDir, "CMakeLists.txt");
  const line = existsSync(cmakeLists) ? /^project\(kivo\s+VERSION\s+(\d+\.\d+\.\d+)/m.exec(readText(cmakeLists)) : null;
  if (!line) throw new Error(`the version is unknown: KIVO_VERSION is not set and ${cmakeLists} names none`);
  return line[1];
}

function appLicense(repoDir: string, manifestLicense: unknown, version: string): AppLicense {
  const file = findLicenseFile(repoDir);
  const license = typeof manifestLicense === "string" && manifestLicense !== "" ? manifestLicense : "UNLICENSED";
  if (!file) {
    console.warn(`licences: no licence file at ${repoDir}; the application licence is shown as ${license}`);
    return { name: APP_NAME, version, license, licenseFile: null, licenseText: null };
  }
  return { name: APP_NAME, version, license, licenseFile: file, licenseText: readText(join(repoDir, file)) };
}

function carriedComponents(repoDir: string, debian: DebianQuery): CarriedComponent[] {
  const rows: CarriedComponent[] = [];
  const fromDebian = (pkg: string, shownAs: string, notes: string) => {
    const version = debian.version(pkg);
    if (version === null) return;
    const path = debian.copyrightPath(pkg);
    rows.push({ package: shownAs, version, license: path ? debianLicense(readText(path)) : "", notes });
  };
  fromDebian(
    "tesseract-ocr-eng",
    "tesseract-ocr-eng",
    "English recognition model (eng.traineddata) of the Tesseract OCR engine; carried inside the program and loaded from memory to recognise the pages of scanned PDFs.",
  );
  fromDebian(
    "libpoppler-cpp-dev",
    "poppler",
    "PDF text extractor (poppler-cpp); reads the text layer of an imported PDF.",
  );
  const pdfiumManifest = join(repoDir, "deps", "pdfium", "package.json");
  if (existsSync(pdfiumManifest)) {
    const dependencies: Record<string, string> = JSON.parse(readFileSync(pdfiumManifest, "utf8")).dependencies ?? {};
    for (const [name, version] of Object.entries(dependencies)) {
      rows.push({
        package: "PDFium",
        version,
        license: "BSD-3-Clause",
        notes: `PDF page renderer (libpdfium.so from the package ${name}); carried inside the program, written to the per-user cache folder and loaded on the first OCR import.`,
      });
    }
  }
  return rows;
}

export interface CollectOptions {
  repoDir: string;
  pageDir: string;
  debian?: DebianQuery;
  env?: NodeJS.ProcessEnv;
}

export function collectLicenseData({
  repoDir,
  pageDir,
  debian = systemDebian,
  env = process.env,
}: CollectOptions): LicenseData {
  const manifest = JSON.parse(readFileSync(join(pageDir, "package.json"), "utf8"));
  const debianList = join(repoDir, "deps", "debian.txt");
  const debianPackages = existsSync(debianList) ? readDebianList(readFileSync(debianList, "utf8")) : [];
  return {
    app: appLicense(repoDir, manifest.license, appVersion(repoDir, env)),
    pageEcosystem: "npm",
    pageLibraries: collectNpmPackages(pageDir),
    nativeEcosystem: "Debian",
    nativeLibraries: collectDebianPackages(debianPackages, debian),
    carriedComponents: carriedComponents(repoDir, debian),
  };
}

function gitCommit(repoDir: string): string {
  try {
    const out = execFileSync("git", ["rev-parse", "HEAD"], {
      cwd: repoDir,
      encoding: "utf8",
      stdio: ["ignore", "pipe", "ignore"],
    }).trim();
    if (/^[0-9a-f]{40}$/.test(out)) return out;
  } catch {
    // Not a git checkout (a source archive): fall through.
  }
  console.warn("licences: the source revision is unknown; the commit is shown as zeros");
  return "0".repeat(40);
}

/** Build settings: KIVO_DEVELOPER_NAME and KIVO_DOCUMENTATION_URL, with the defaults above, and the version. */
export function collectBuildInfo(repoDir: string, env: NodeJS.ProcessEnv = process.env, now = new Date()): BuildInfo {
  return {
    appName: APP_NAME,
    version: appVersion(repoDir, env),
    commit: gitCommit(repoDir),
    buildTimestamp: now.toISOString(),
    developer: { name: env.KIVO_DEVELOPER_NAME || DEFAULT_DEVELOPER_NAME },
    documentation: { url: env.KIVO_DOCUMENTATION_URL || DEFAULT_DOCUMENTATION_URL },
  };
}

/**
 * The data module's source. Each distinct licence text is written once as a constant and every
 * entry that carries it refers to that constant.
 */
export function licenseDataModule(data: LicenseData): string {
  const texts = new Map<string, string>();
  const ref = (text: string | null) => {
    if (text === null) return "null";
    let name = texts.get(text);
    if (!name) {
      name = `text${texts.size}`;
      texts.set(text, name);
    }
    return name;
  };
  const entry = (e: LicenseEntry | AppLicense) => {
    const { licenseText, ...rest } = e;
    return `{ ...${JSON.stringify(rest)}, licenseText: ${ref(licenseText)} }`;
  };
  const list = (entries: LicenseEntry[]) => `[\n    ${entries.map(entry).join(",\n    ")}\n  ]`;
  const body = [
    `  app: ${entry(data.app)},`,
    `  pageEcosystem: ${JSON.stringify(data.pageEcosystem)},`,
    `  pageLibraries: ${list(data.pageLibraries)},`,
    `  nativeEcosystem: ${JSON.stringify(data.nativeEcosystem)},`,
    `  nativeLibraries: ${list(data.nativeLibraries)},`,
    `  carriedComponents: ${JSON.stringify(data.carriedComponents)},`,
  ].join("\n");
  const constants = [...texts].map(([text, name]) => `const ${name} = ${JSON.stringify(text)};`).join("\n");
  return `${constants}\n\nexport const LICENSE_DATA = {\n${body}\n};\n`;
}

export function buildInfoModule(info: BuildInfo): string {
  return `export const BUILD_INFO = ${JSON.stringify(info, null, 2)};\n`;
}
