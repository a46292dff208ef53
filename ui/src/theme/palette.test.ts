import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";

// jsdom applies no style sheets, so these read the sources that the page build compiles.
const indexCss = readFileSync(resolve(import.meta.dirname, "../index.css"), "utf8");
const fontsCss = readFileSync(resolve(import.meta.dirname, "../fonts.css"), "utf8");

/** The custom properties declared directly in the first rule with this selector. */
function declarations(css: string, selector: string): Map<string, string> {
  const start = css.indexOf(`\n${selector} {`);
  expect(start, `${selector} rule`).toBeGreaterThanOrEqual(0);
  const body = css.slice(css.indexOf("{", start) + 1, css.indexOf("}", start));
  return new Map(
    [...body.matchAll(/(--[\w-]+):\s*([^;]+);/g)].map(([, name, value]) => [name, value.trim()]),
  );
}

// "0.24" and ".24", "0 / .1" and "0/.1" are the same colour.
const normalised = (value: string) => value.replace(/\s*\/\s*/g, "/").replace(/(^|[\s(/])0\./g, "$1.");

const palette: Array<[token: string, light: string, dark: string]> = [
  ["--background", "oklch(100% 0 0)", "oklch(14.5% 0 0)"],
  ["--foreground", "oklch(14.5% 0 0)", "oklch(98.5% 0 0)"],
  ["--popover", "oklch(100% 0 0)", "oklch(20.5% 0 0)"],
  ["--popover-foreground", "oklch(14.5% 0 0)", "oklch(98.5% 0 0)"],
  ["--primary", "oklch(45.7% .24 277.023)", "oklch(39.8% .195 277.366)"],
  ["--primary-foreground", "oklch(96.2% .018 272.314)", "oklch(96.2% .018 272.314)"],
  ["--secondary", "oklch(96.7% .001 286.375)", "oklch(27.4% .006 286.033)"],
  ["--secondary-foreground", "oklch(21% .006 285.885)", "oklch(98.5% 0 0)"],
  ["--muted", "oklch(97% 0 0)", "oklch(26.9% 0 0)"],
  ["--muted-foreground", "oklch(55.6% 0 0)", "oklch(70.8% 0 0)"],
  ["--accent", "oklch(97% 0 0)", "oklch(26.9% 0 0)"],
  ["--accent-foreground", "oklch(20.5% 0 0)", "oklch(98.5% 0 0)"],
  ["--destructive", "oklch(57.7% .245 27.325)", "oklch(70.4% .191 22.216)"],
  ["--border", "oklch(92.2% 0 0)", "oklch(100% 0 0/.1)"],
  ["--input", "oklch(92.2% 0 0)", "oklch(100% 0 0/.15)"],
  ["--ring", "oklch(70.8% 0 0)", "oklch(55.6% 0 0)"],
  ["--sidebar", "oklch(98.5% 0 0)", "oklch(20.5% 0 0)"],
  ["--sidebar-foreground", "oklch(14.5% 0 0)", "oklch(98.5% 0 0)"],
  ["--sidebar-accent", "oklch(97% 0 0)", "oklch(26.9% 0 0)"],
  ["--sidebar-accent-foreground", "oklch(20.5% 0 0)", "oklch(98.5% 0 0)"],
  ["--sidebar-border", "oklch(92.2% 0 0)", "oklch(100% 0 0/.1)"],
  ["--sidebar-ring", "oklch(70.8% 0 0)", "oklch(55.6% 0 0)"],
];

describe("palette", () => {
  const light = declarations(indexCss, ":root");
  const dark = declarations(indexCss, ".dark");

  it.each(palette)("%s is %s in the light theme and %s in the dark one", (token, lightValue, darkValue) => {
    expect(normalised(light.get(token) ?? "missing")).toBe(lightValue);
    expect(normalised(dark.get(token) ?? "missing")).toBe(darkValue);
  });

  it("the radius is .45rem in both themes", () => {
    expect(normalised(light.get("--radius") ?? "")).toBe(".45rem");
    // The dark theme may leave it to the root's value.
    expect(normalised(dark.get("--radius") ?? light.get("--radius") ?? "")).toBe(".45rem");
  });

  it("each token is a utility colour", () => {
    const utilities = declarations(indexCss, "@theme inline");
    for (const [token] of palette) expect(utilities.get(`--color-${token.slice(2)}`)).toBe(`var(${token})`);
  });

  it.each([
    { size: "sm", factor: "0.6" },
    { size: "md", factor: "0.8" },
    { size: "lg", factor: "1.4" },
  ])("$size corners are $factor times the radius", ({ size, factor }) => {
    expect(declarations(indexCss, "@theme inline").get(`--radius-${size}`)).toBe(`calc(var(--radius) * ${factor})`);
  });

  it("dark-only styles apply inside an element with the class dark, and the font is Inter Variable", () => {
    expect(indexCss).toContain("@custom-variant dark (&:is(.dark *));");
    expect(declarations(indexCss, "@theme").get("--font-sans")).toBe('"Inter Variable", sans-serif');
    expect(indexCss).toMatch(/html \{\s*font-family: "Inter Variable", sans-serif;\s*\}/);
    expect(indexCss).toMatch(/\* \{\s*@apply border-border outline-ring\/50;\s*\}/);
    expect(indexCss).toMatch(/body \{\s*@apply bg-background text-foreground;\s*\}/);
    expect(indexCss).not.toMatch(/(^|\s)\.light\b/);
  });
});

describe("font faces", () => {
  const faces = [...fontsCss.matchAll(/@font-face \{([^}]*)\}/g)].map(([, body]) => {
    const field = (name: string) => body.match(new RegExp(`${name}:\\s*([^;]+);`))?.[1].trim();
    return {
      subset: body.match(/inter-([a-z-]+)-wght-normal\.woff2/)?.[1],
      family: field("font-family"),
      style: field("font-style"),
      display: field("font-display"),
      weight: field("font-weight"),
      format: body.match(/format\("([^"]+)"\)/)?.[1],
      range: field("unicode-range"),
    };
  });

  it.each([
    ["cyrillic-ext", "U+460-52F, U+1C80-1C8A, U+20B4, U+2DE0-2DFF, U+A640-A69F, U+FE2E-FE2F"],
    ["cyrillic", "U+301, U+400-45F, U+490-491, U+4B0-4B1, U+2116"],
    ["greek-ext", "U+1F00-1FFF"],
    ["greek", "U+370-377, U+37A-37F, U+384-38A, U+38C, U+38E-3A1, U+3A3-3FF"],
    [
      "vietnamese",
      "U+102-103, U+110-111, U+128-129, U+168-169, U+1A0-1A1, U+1AF-1B0, U+300-301, U+303-304, U+308-309, U+323, U+329, U+1EA0-1EF9, U+20AB",
    ],
    [
      "latin-ext",
      "U+100-2BA, U+2BD-2C5, U+2C7-2CC, U+2CE-2D7, U+2DD-2FF, U+304, U+308, U+329, U+1D00-1DBF, U+1E00-1E9F, U+1EF2-1EFF, U+2020, U+20A0-20AB, U+20AD-20C0, U+2113, U+2C60-2C7F, U+A720-A7FF",
    ],
    [
      "latin",
      "U+0-FF, U+131, U+152-153, U+2BB-2BC, U+2C6, U+2DA, U+2DC, U+304, U+308, U+329, U+2000-206F, U+20AC, U+2122, U+2191, U+2193, U+2212, U+2215, U+FEFF, U+FFFD",
    ],
  ])("the %s subset covers %s", (subset, range) => {
    const found = faces.filter((face) => face.subset === subset);
    expect(found).toEqual([
      {
        subset,
        family: '"Inter Variable"',
        style: "normal",
        display: "swap",
        weight: "100 900",
        format: "woff2-variations",
        range,
      },
    ]);
  });

  it("there are the seven subsets and no other face", () => {
    expect(faces).toHaveLength(7);
  });
});
