import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { AboutSheet } from "@/about/AboutSheet";
import { formatBuildTime } from "@/about/formatBuildTime";
import { LicensesSheet } from "@/about/LicensesSheet";
import type { BuildInfo, LicenseData, LicenseEntry } from "@/about/types";
import { TooltipProvider } from "@/components/ui/tooltip";
import { fakeShell } from "@/test/fakePlatform";

const MIT = "MIT License\n\nPermission is hereby granted…";
const entry = (name: string, version: string, license: string, text: string | null): LicenseEntry => ({
  name,
  version,
  license,
  licenseFile: text === null ? null : "LICENSE",
  licenseText: text,
});

const data: LicenseData = {
  app: { name: "kivo", version: "0.1.0", license: "MIT", licenseFile: "LICENSE", licenseText: "kivo licence text" },
  pageEcosystem: "npm",
  pageLibraries: [
    entry("react", "19.3.1", "MIT", MIT),
    entry("tslib", "1.14.1", "0BSD", "tslib one"),
    entry("tslib", "2.9.1", "0BSD", "tslib two"),
    entry("untexted", "1.0.0", "ISC", null),
    entry("unlabelled", "2.0.0", "", MIT),
  ],
  nativeEcosystem: "Debian",
  nativeLibraries: [],
  carriedComponents: [
    { package: "PDFium", version: "0.0.15", license: "BSD-3-Clause", notes: "Renders pages for OCR." },
    { package: "model", version: "1", license: "", notes: "" },
  ],
};

const info: BuildInfo = {
  appName: "kivo",
  version: "0.1.0",
  commit: "0123456789abcdef0123456789abcdef01234567",
  buildTimestamp: "2026-03-04T05:06:07.089Z",
  developer: { name: "Pelmorra" },
  documentation: { url: "https://example.org/kivo/docs" },
};

function renderLicenses(onOpenChange = vi.fn()) {
  render(
    <TooltipProvider>
      <LicensesSheet open onOpenChange={onOpenChange} data={data} />
    </TooltipProvider>,
  );
  return onOpenChange;
}

const table = (name: RegExp) => within(screen.getByRole("region", { name }));
const row = (scope: ReturnType<typeof table>, name: string, version: string) =>
  scope.getAllByRole("row").find((r) => r.textContent?.includes(name) && r.textContent.includes(version))!;

describe("LicensesSheet", () => {
  it("heads itself and shows the application licence", () => {
    renderLicenses();
    const sheet = screen.getByRole("dialog", { name: "Licenses" });
    expect(sheet).toHaveAccessibleDescription("License and attribution information for kivo and its dependencies.");
    const app = table(/^Application license$/);
    expect(app.getByText("v0.1.0")).toBeInTheDocument();
    expect(app.getByText("kivo licence text")).toBeInTheDocument();
  });

  it("names each library table by its ecosystem and count; an empty one says so", () => {
    renderLicenses();
    expect(screen.getByRole("heading", { name: "npm dependencies (5)" })).toBeInTheDocument();
    const debian = table(/^Debian dependencies \(0\)$/);
    expect(debian.getByText("No dependencies recorded.")).toBeInTheDocument();
    expect(debian.queryByRole("table")).toBeNull();
  });

  it("a library without a licence file has no chevron and a click on it does nothing", async () => {
    renderLicenses();
    const npm = table(/^npm dependencies/);
    const plain = row(npm, "untexted", "1.0.0");
    expect(within(plain).getAllByRole("cell").map((c) => c.textContent)).toEqual(["untexted", "1.0.0", "ISC"]);
    expect(plain.querySelector('[data-slot="dependency-chevron"]')).toBeNull();
    const rowsBefore = npm.getAllByRole("row").length;
    await userEvent.setup().click(plain);
    expect(npm.getAllByRole("row")).toHaveLength(rowsBefore);
  });

  it("two versions of one package are two rows, each opening its own text", async () => {
    renderLicenses();
    const user = userEvent.setup();
    const npm = table(/^npm dependencies/);
    const one = row(npm, "tslib", "1.14.1");
    const two = row(npm, "tslib", "2.9.1");
    expect(one).not.toBe(two);
    expect(one.querySelector('[data-slot="dependency-chevron"]')).not.toBeNull();

    await user.click(two);
    expect(npm.getByText("tslib two")).toBeInTheDocument();
    expect(npm.queryByText("tslib one")).toBeNull();
    expect(two).toHaveAttribute("aria-expanded", "true");
    expect(one).toHaveAttribute("aria-expanded", "false");

    await user.click(one);
    expect(npm.getByText("tslib one")).toBeInTheDocument();
    await user.click(two);
    expect(npm.queryByText("tslib two")).toBeNull();
    expect(npm.getByText("tslib one")).toBeInTheDocument();
  });

  it("an empty licence expression shows a dash", () => {
    renderLicenses();
    const cells = within(row(table(/^npm dependencies/), "unlabelled", "2.0.0")).getAllByRole("cell");
    expect(cells[2]).toHaveTextContent("—");
  });

  it("lists the carried components with dashes for what is missing", () => {
    renderLicenses();
    const carried = table(/^Components carried by kivo \(2\)$/);
    expect(carried.getAllByRole("columnheader").map((c) => c.textContent)).toEqual(["Package", "Version", "License", "Notes"]);
    expect(within(row(carried, "PDFium", "0.0.15")).getAllByRole("cell").map((c) => c.textContent)).toEqual([
      "PDFium",
      "0.0.15",
      "BSD-3-Clause",
      "Renders pages for OCR.",
    ]);
    expect(within(row(carried, "model", "1")).getAllByRole("cell").map((c) => c.textContent)).toEqual(["model", "1", "—", "—"]);
  });

  it("opened rows are closed again the next time the sheet opens", async () => {
    const user = userEvent.setup();
    const { rerender } = render(<LicensesSheet open onOpenChange={() => undefined} data={data} />);
    await user.click(row(table(/^npm dependencies/), "react", "19.3.1"));
    expect(screen.getByText(/Permission is hereby granted/)).toBeInTheDocument();
    rerender(<LicensesSheet open={false} onOpenChange={() => undefined} data={data} />);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    rerender(<LicensesSheet open onOpenChange={() => undefined} data={data} />);
    expect(screen.queryByText(/Permission is hereby granted/)).toBeNull();
  });

  it("the close button tells the caller false", async () => {
    const onOpenChange = renderLicenses();
    await userEvent.setup().click(screen.getByRole("button", { name: "Close" }));
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it("the built page carries the real dependencies", async () => {
    const { LICENSE_DATA } = await import("@/about/data");
    const react = LICENSE_DATA.pageLibraries.find((e) => e.name === "react");
    expect(react).toMatchObject({ version: "19.3.1", license: "MIT", licenseFile: "LICENSE" });
    expect(react?.licenseText).toMatch(/^MIT License/);
    expect(LICENSE_DATA.pageLibraries.map((e) => e.name)).not.toContain("vitest");
    const webkitVersion = execFileSync("dpkg-query", ["-W", "-f=${Version}", "libwebkit2gtk-4.1-dev"], { encoding: "utf8" });
    const webkit = LICENSE_DATA.nativeLibraries.find((e) => e.name === "libwebkit2gtk-4.1-dev");
    expect(webkit).toMatchObject({ version: webkitVersion, licenseFile: "copyright" });
    expect(webkit?.licenseText).toBe(readFileSync("/usr/share/doc/libwebkit2gtk-4.1-dev/copyright", "utf8"));
  }, 30000);
});

describe("AboutSheet", () => {
  function renderAbout(overrides: Partial<BuildInfo> = {}) {
    const onOpenChange = vi.fn();
    render(
      <TooltipProvider>
        <AboutSheet open onOpenChange={onOpenChange} info={{ ...info, ...overrides }} />
      </TooltipProvider>,
    );
    return onOpenChange;
  }

  const buildValue = (label: string) => screen.getByText(label, { selector: "dt" }).nextElementSibling as HTMLElement;

  it("heads itself with the application's name", () => {
    renderAbout();
    const sheet = screen.getByRole("dialog", { name: "About kivo" });
    expect(sheet).toHaveAccessibleDescription("Build and attribution information for this version of kivo.");
    expect(buildValue("Version")).toHaveTextContent("0.1.0");
    expect(buildValue("Commit")).toHaveTextContent(info.commit);
    expect(screen.getByText("Pelmorra")).toBeInTheDocument();
  });

  it.each([
    { buildTimestamp: "2026-03-04T05:06:07.089Z", shown: new Date("2026-03-04T05:06:07.089Z").toLocaleString() },
    { buildTimestamp: "yesterday evening", shown: "yesterday evening" },
  ])("Built shows $buildTimestamp as $shown, with the raw text as its tooltip", async ({ buildTimestamp, shown }) => {
    renderAbout({ buildTimestamp });
    const value = buildValue("Built");
    expect(value).toHaveTextContent(shown);
    await userEvent.setup().hover(value.firstElementChild as Element);
    expect(await screen.findByRole("tooltip")).toHaveTextContent(buildTimestamp);
  });

  it("the version's tooltip names the commit", async () => {
    renderAbout();
    await userEvent.setup().hover(screen.getByText("v0.1.0"));
    expect(await screen.findByRole("tooltip")).toHaveTextContent(`Commit ${info.commit}`);
  });

  it("the documentation link shows the whole address and opens it through the shell", async () => {
    renderAbout();
    const link = screen.getByRole("button", { name: "https://example.org/kivo/docs" });
    await userEvent.setup().click(link);
    expect(fakeShell.openedUrls).toEqual(["https://example.org/kivo/docs"]);
    expect(screen.getByRole("dialog", { name: "About kivo" })).toBeInTheDocument();
  });

  it("Escape closes it and tells the caller false", async () => {
    const onOpenChange = renderAbout();
    await userEvent.setup().keyboard("{Escape}");
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });
});

describe("formatBuildTime", () => {
  it.each([
    { text: "2026-12-15T17:50:51.780Z", shown: new Date(Date.UTC(2026, 11, 15, 17, 50, 51, 780)).toLocaleString() },
    { text: "not a date", shown: "not a date" },
    { text: "", shown: "" },
  ])("$text → $shown", ({ text, shown }) => {
    expect(formatBuildTime(text)).toBe(shown);
  });
});
