import { existsSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";

const ui = resolve(import.meta.dirname, "../..");
const html = new DOMParser().parseFromString(readFileSync(resolve(ui, "index.html"), "utf8"), "text/html");

describe("the HTML document", () => {
  it("is English, UTF-8, titled kivo, with the device-width viewport", () => {
    expect(html.documentElement.lang).toBe("en");
    expect(html.querySelector("meta[charset]")?.getAttribute("charset")).toBe("UTF-8");
    expect(html.querySelector('meta[name="viewport"]')?.getAttribute("content")).toBe(
      "width=device-width, initial-scale=1.0",
    );
    expect(html.title).toBe("kivo");
  });

  it("links an SVG icon that is among the page's files", () => {
    const icons = html.querySelectorAll('link[rel="icon"]');
    expect(icons).toHaveLength(1);
    expect(icons[0].getAttribute("type")).toBe("image/svg+xml");
    const href = icons[0].getAttribute("href") ?? "";
    expect(href).toMatch(/\.svg$/);
    expect(existsSync(resolve(ui, "public", href))).toBe(true);
  });

  it("loads one script module, and its body holds only the empty root element", () => {
    const scripts = html.querySelectorAll("script");
    expect(scripts).toHaveLength(1);
    expect(scripts[0].type).toBe("module");
    const root = html.body.firstElementChild;
    expect(root?.id).toBe("root");
    expect(root?.childNodes).toHaveLength(0);
    expect([...html.body.children].filter((element) => element.tagName !== "SCRIPT")).toEqual([root]);
  });
});
