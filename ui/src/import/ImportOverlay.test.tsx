import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { ImportOverlay } from "@/import/ImportOverlay";
import { useShowStore } from "@/store/showStore";
import { renderEditor, section } from "@/test/editor";

vi.mock("@/about/data", async () => (await import("@/test/fakeBuildData")).fakeBuildData);

const store = () => useShowStore.getState();
const progressLayer = () => document.querySelector('[data-slot="import-progress"]');
const detail = () => document.querySelector('[data-slot="import-progress-detail"]');
const bar = () => screen.getByRole("progressbar", { name: "OCR import progress" });
const barFill = () => bar().querySelector('[data-slot="progress-indicator"]') as HTMLElement;

describe("ImportOverlay progress panel", () => {
  it("shows Reading PDF with an empty bar from the start of an import", () => {
    store().startImport();
    render(<ImportOverlay />);
    expect(screen.getByText("Importing PDF")).toBeInTheDocument();
    expect(detail()).toHaveTextContent(/^Reading PDF$/);
    expect(bar()).toHaveAttribute("aria-valuenow", "0");
    expect(barFill().style.transform).toBe("translateX(-100%)");
  });

  it.each([
    ["ocr", 3, 8, "Recognizing text · 3 of 8", 38],
    ["render", 1, 3, "Rendering pages · 1 of 3", 33],
    ["render", 2, 3, "Rendering pages · 2 of 3", 67],
    ["extract", 10, 10, "Extracting text · 10 of 10", 100],
    ["detect", 1, 1, "Detecting text layer · 1 of 1", 100],
    ["classify", 1, 1, "Structuring show · 1 of 1", 100],
    ["ocr", 0, 0, "Recognizing text", 0],
    ["zoom", 2, 4, "Reading PDF · 2 of 4", 50],
    ["", 1, 8, "Reading PDF · 1 of 8", 13],
    ["toString", 1, 2, "Reading PDF · 1 of 2", 50],
  ])("phase %j at %i of %i reads %j and fills %i%%", (phase, current, total, text, percent) => {
    store().startImport();
    store().setImportProgress(phase, current, total);
    render(<ImportOverlay />);
    expect(detail()).toHaveTextContent(new RegExp(`^${text}$`));
    expect(bar()).toHaveAttribute("aria-valuenow", String(percent));
    expect(barFill().style.transform).toBe(`translateX(-${100 - percent}%)`);
  });

  it("follows each progress event at once", () => {
    store().startImport();
    render(<ImportOverlay />);
    act(() => store().setImportProgress("render", 1, 2));
    expect(detail()).toHaveTextContent(/^Rendering pages · 1 of 2$/);
    act(() => store().setImportProgress("ocr", 2, 2));
    expect(detail()).toHaveTextContent(/^Recognizing text · 2 of 2$/);
  });

  it("is a polite live region with nothing to press", () => {
    store().startImport();
    render(<ImportOverlay />);
    const layer = progressLayer() as HTMLElement;
    expect(layer).toHaveAttribute("aria-live", "polite");
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("leaves a button beneath it clickable", async () => {
    const user = userEvent.setup();
    const pressed = vi.fn();
    store().startImport();
    render(
      <>
        <button onClick={pressed}>Beneath</button>
        <ImportOverlay />
      </>,
    );
    await user.click(screen.getByRole("button", { name: "Beneath" }));
    expect(pressed).toHaveBeenCalledOnce();
  });

  it("disappears when the import ends", () => {
    store().startImport();
    const { container } = render(<ImportOverlay />);
    act(() => store().dismissImport());
    expect(container).toBeEmptyDOMElement();
  });
});

describe("ImportOverlay error alert", () => {
  function failedImport(message: string) {
    store().startImport();
    store().setImportProgress("ocr", 2, 5);
    store().setImportError(message);
    store().dismissImport();
  }

  it("shows Import failed with the message instead of the panel", () => {
    failedImport("Failed to open PDF: file is damaged");
    render(<ImportOverlay />);
    const alert = screen.getByRole("alert");
    expect(alert).toHaveTextContent("Import failed");
    expect(alert).toHaveTextContent("Failed to open PDF: file is damaged");
    expect(progressLayer()).toBeNull();
    expect(screen.queryByRole("progressbar")).toBeNull();
  });

  it("shows the message while the import is still settling, and hides the panel", () => {
    store().startImport();
    store().setImportError("Failed to read scan.pdf: Permission denied");
    render(<ImportOverlay />);
    expect(screen.getByRole("alert")).toHaveTextContent("Failed to read scan.pdf: Permission denied");
    expect(progressLayer()).toBeNull();
  });

  it("closes with Dismiss error, back to idle", async () => {
    const user = userEvent.setup();
    failedImport("Failed to open PDF: not a PDF");
    const { container } = render(<ImportOverlay />);
    await user.click(screen.getByRole("button", { name: "Dismiss error" }));
    expect(store().status).toBe("idle");
    expect(store().error).toBeNull();
    expect(container).toBeEmptyDOMElement();
  });

  it("Dismiss error while a sheet is open dismisses the error alone", async () => {
    failedImport("Failed to open PDF: not a PDF");
    const { user } = renderEditor({ title: "Hamlet", description: "", sections: [section("s", "Scene")] });
    await user.click(screen.getByRole("button", { name: "Licenses" }));
    const sheet = await screen.findByRole("dialog", { name: "Licenses" });
    // The sheet is modal: only the alert, above it, takes the pointer.
    await act(async () => await new Promise((resolve) => setTimeout(resolve, 0)));
    const dismiss = within(screen.getByRole("alert", { hidden: true })).getByRole("button", { hidden: true, name: "Dismiss error" });
    fireEvent.pointerDown(dismiss);
    fireEvent.mouseDown(dismiss);
    fireEvent.pointerUp(dismiss);
    fireEvent.mouseUp(dismiss);
    fireEvent.click(dismiss);
    await act(async () => await new Promise((resolve) => setTimeout(resolve, 10)));
    expect(screen.queryByRole("alert", { hidden: true })).toBeNull();
    expect(store().error).toBeNull();
    expect(sheet).toBeInTheDocument();
    expect(screen.getByRole("dialog", { name: "Licenses" })).toBeVisible();
  });

  it("shows nothing at all for an error without a message", () => {
    failedImport("");
    const { container } = render(<ImportOverlay />);
    expect(store().status).toBe("idle");
    act(() => useShowStore.setState({ status: "error", error: "" }));
    expect(container).toBeEmptyDOMElement();
  });

  it("gives way to the panel when a new import starts", () => {
    failedImport("Failed to open PDF: not a PDF");
    render(<ImportOverlay />);
    act(() => store().startImport());
    expect(screen.queryByRole("alert")).toBeNull();
    expect(detail()).toHaveTextContent(/^Reading PDF$/);
  });
});
