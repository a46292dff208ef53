import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import {
  appVersion,
  buildInfoModule,
  collectBuildInfo,
  collectLicenseData,
  debianLicense,
  licenseDataModule,
  readDebianList,
  type DebianQuery,
} from "../../../tools/licenses/collect";

let root = "";
const write = (path: string, text: string) => {
  const full = join(root, path);
  mkdirSync(dirname(full), { recursive: true });
  writeFileSync(full, text);
};

const DEP5 = (license: string) =>
  `Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n\nFiles: debian/*\nLicense: GPL-2+\n\nFiles: *\nCopyright: someone\nLicense: ${license}\n long text\n`;

const debian: DebianQuery = {
  version: (pkg) => ({ "libfoo-dev": "1.2-3", "tesseract-ocr-eng": "1:4.1.0-2", "libpoppler-cpp-dev": "22.12.0-2" })[pkg] ?? null,
  copyrightPath: (pkg) => (pkg === "libfoo-dev" || pkg === "tesseract-ocr-eng" ? join(root, "doc", pkg, "copyright") : null),
};

beforeEach(() => {
  root = mkdtempSync(join(tmpdir(), "kivo-licences-"));
  write("LICENSE", "kivo licence\r\nline two\n");
  write("CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\nproject(kivo VERSION 0.1.0 LANGUAGES C CXX)\n");
  write("deps/debian.txt", "# tools\nlibfoo-dev\n\nlibpoppler-cpp-dev   # no copyright file\nnot-installed\n");
  write("doc/libfoo-dev/copyright", DEP5("Expat"));
  write("doc/tesseract-ocr-eng/copyright", DEP5("Apache-2.0"));
  write("deps/pdfium/package.json", JSON.stringify({ dependencies: { "@scope/pdfium-bin": "0.0.15" } }));
  write("ui/package.json", JSON.stringify({ name: "page", license: "MIT" }));
  write(
    "ui/package-lock.json",
    JSON.stringify({
      packages: {
        "": { name: "page" },
        "node_modules/zeta": { version: "1.0.0", license: "MIT" },
        "node_modules/alpha": { version: "2.0.0", license: "ISC" },
        "node_modules/zeta/node_modules/alpha": { version: "1.0.0", license: "ISC" },
        "node_modules/nolicence": { version: "0.1.0" },
        "node_modules/vitest": { version: "4.0.0", license: "MIT", dev: true },
        "node_modules/@types/react": { version: "19.0.0", license: "MIT", devOptional: true },
        "node_modules/tailwindcss": { version: "4.3.5", license: "MIT", dev: true },
        "node_modules/@esbuild/darwin-arm64": { version: "0.1.0", license: "MIT", optional: true },
      },
    }),
  );
  write("ui/node_modules/zeta/LICENSE.md", "zeta text");
  write("ui/node_modules/zeta/LICENSE-THIRD-PARTY", "other text");
  write("ui/node_modules/alpha/license", "shared text");
  write("ui/node_modules/zeta/node_modules/alpha/LICENSE", "shared text");
  write("ui/node_modules/nolicence/package.json", JSON.stringify({ license: { type: "BSD-2-Clause" } }));
  write("ui/node_modules/vitest/LICENSE", "dev tool");
  write("ui/node_modules/@types/react/LICENSE", "types");
  write("ui/node_modules/tailwindcss/LICENSE", "tailwind text");
});

afterEach(() => rmSync(root, { recursive: true, force: true }));

const collect = () => collectLicenseData({ repoDir: root, pageDir: join(root, "ui"), debian, env: {} });

describe("the page's libraries", () => {
  it("are the shipped packages of the lock file, by name, one per version, with their own licence files", () => {
    expect(collect().pageLibraries).toEqual([
      { name: "alpha", version: "1.0.0", license: "ISC", licenseFile: "LICENSE", licenseText: "shared text" },
      { name: "alpha", version: "2.0.0", license: "ISC", licenseFile: "license", licenseText: "shared text" },
      { name: "nolicence", version: "0.1.0", license: "BSD-2-Clause", licenseFile: null, licenseText: null },
      { name: "tailwindcss", version: "4.3.5", license: "MIT", licenseFile: "LICENSE", licenseText: "tailwind text" },
      { name: "zeta", version: "1.0.0", license: "MIT", licenseFile: "LICENSE.md", licenseText: "zeta text" },
    ]);
  });
});

describe("the native side's libraries", () => {
  it("are the installed packages of deps/debian.txt with their versions and copyright files", () => {
    expect(collect().nativeLibraries).toEqual([
      { name: "libfoo-dev", version: "1.2-3", license: "Expat", licenseFile: "copyright", licenseText: DEP5("Expat") },
      { name: "libpoppler-cpp-dev", version: "22.12.0-2", license: "", licenseFile: null, licenseText: null },
    ]);
  });

  it.each([
    { text: DEP5("BSD-3-clause"), license: "BSD-3-clause" },
    { text: "Format: x\n\nFiles: src/* *\nLicense: MIT\n", license: "MIT" },
    { text: "Format: x\n\nFiles: src/*\nLicense: MIT\n", license: "" },
    { text: "This package was debianized by someone.\n\nLicense: GPL\n", license: "" },
  ])("reads the licence of the Files: * paragraph ($license)", ({ text, license }) => {
    expect(debianLicense(text)).toBe(license);
  });

  it("skips comments and blank lines of the package list", () => {
    expect(readDebianList("a\n # b\n\nc  # why\n")).toEqual(["a", "c"]);
  });
});

describe("the carried components and the application", () => {
  it("list the OCR model, the text extractor and the pinned PDFium", () => {
    const rows = collect().carriedComponents.map(({ package: name, version, license }) => ({ name, version, license }));
    expect(rows).toEqual([
      { name: "tesseract-ocr-eng", version: "1:4.1.0-2", license: "Apache-2.0" },
      { name: "poppler", version: "22.12.0-2", license: "" },
      { name: "PDFium", version: "0.0.15", license: "BSD-3-Clause" },
    ]);
  });

  it("leave PDFium out when its package is not there", () => {
    rmSync(join(root, "deps/pdfium"), { recursive: true });
    expect(collect().carriedComponents.map((c) => c.package)).toEqual(["tesseract-ocr-eng", "poppler"]);
  });

  it("take the application licence from the top of the tree", () => {
    expect(collect().app).toEqual({
      name: "kivo",
      version: "0.1.0",
      license: "MIT",
      licenseFile: "LICENSE",
      licenseText: "kivo licence\nline two\n",
    });
  });
});

describe("the generated modules", () => {
  it("store each licence text once", async () => {
    const source = licenseDataModule(collect());
    expect(source.match(/"shared text"/g)).toHaveLength(1);
    const url = `data:text/javascript;base64,${Buffer.from(source).toString("base64")}`;
    const { LICENSE_DATA } = await import(/* @vite-ignore */ url);
    expect(LICENSE_DATA).toEqual(collect());
  });

  it("BUILD_INFO carries the commit, the UTC build time and the build settings with their defaults", async () => {
    const moment = new Date(Date.UTC(2026, 0, 2, 3, 4, 5, 6));
    const info = collectBuildInfo(process.cwd(), { KIVO_VERSION: "0.1.0" }, moment);
    expect(info).toMatchObject({
      appName: "kivo",
      version: "0.1.0",
      buildTimestamp: "2026-01-02T03:04:05.006Z",
      developer: { name: "Pelmorra" },
      documentation: { url: "https://pelmorra.com/kivo/docs" },
    });
    expect(info.commit).toMatch(/^[0-9a-f]{40}$/);
    const set = collectBuildInfo(root, { KIVO_DEVELOPER_NAME: "Ada", KIVO_DOCUMENTATION_URL: "https://example.org/" });
    expect(set).toMatchObject({ developer: { name: "Ada" }, documentation: { url: "https://example.org/" } });
    expect(set.commit).toBe("0".repeat(40));
    const url = `data:text/javascript;base64,${Buffer.from(buildInfoModule(info)).toString("base64")}`;
    expect((await import(/* @vite-ignore */ url)).BUILD_INFO).toEqual(info);
  });
});

describe("the version", () => {
  it("is the one the build hands in, else the one on the project line of CMakeLists.txt", () => {
    expect(appVersion(root, { KIVO_VERSION: "2.3.4" })).toBe("2.3.4");
    expect(appVersion(root, {})).toBe("0.1.0");
    rmSync(join(root, "CMakeLists.txt"));
    expect(() => appVersion(root, {})).toThrow(/KIVO_VERSION is not set/);
  });

  it("is written on the project line of this tree's CMakeLists.txt", () => {
    expect(appVersion(resolve(process.cwd(), ".."), {})).toMatch(/^\d+\.\d+\.\d+$/);
  });
});
