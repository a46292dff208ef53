import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import App from "@/App";
import { store } from "@/test/editor";
import { deferred, fakeShell } from "@/test/fakePlatform";

vi.mock("@/about/data", async () => (await import("@/test/fakeBuildData")).fakeBuildData);

const startDialog = () => screen.queryByRole("dialog", { name: "Welcome to kivo" });
const emptyScreen = () => screen.queryByRole("region", { name: "Start a new show" });

function renderPage() {
  const user = userEvent.setup();
  render(<App />);
  return user;
}

describe("StartupDialog", () => {
  it("greets the operator with the three ways to a show, in order", () => {
    renderPage();
    const dialog = startDialog() as HTMLElement;
    expect(dialog).toHaveAccessibleDescription(
      "Start a new show for managing captions, open an existing show file, or import a script directly from a PDF.",
    );
    expect(within(dialog).getAllByRole("button").map((b) => b.textContent)).toEqual([
      "Import PDF",
      "Open Show",
      "New Show",
    ]);
    expect(document.querySelector('[data-slot="empty-show-screen"]')?.closest('[aria-hidden="true"]')).not.toBeNull();
  });

  it("puts the first focus on New Show, so Enter starts a new show and no import", async () => {
    const user = renderPage();
    await waitFor(() => expect(screen.getByRole("button", { name: "New Show" })).toHaveFocus());
    await user.keyboard("{Enter}");
    await waitFor(() => expect(startDialog()).toBeNull());
    expect(store().show.sections.map((s) => s.title)).toEqual(["Scene 1"]);
    expect(fakeShell.callsOf("import_pdf_show")).toEqual([]);
  });

  it.each([
    { how: "Escape", dismiss: (user: ReturnType<typeof userEvent.setup>) => user.keyboard("{Escape}") },
    {
      how: "a click outside",
      dismiss: (user: ReturnType<typeof userEvent.setup>) =>
        user.click(document.querySelector('[data-slot="dialog-overlay"]') as Element),
    },
  ])("$how leaves the empty initial show on the empty-show screen for good", async ({ dismiss }) => {
    const user = renderPage();
    await dismiss(user);
    await waitFor(() => expect(startDialog()).toBeNull());
    expect(store()).toMatchObject({ initialized: true, show: { title: "", description: "", sections: [] } });
    expect(fakeShell.calls).toEqual([]);
    expect(emptyScreen()).not.toBeNull();
    act(() => store().setMode("edit"));
    expect(startDialog()).toBeNull();
  });

  it("stays up while Open Show runs and closes when the operator cancels the file dialog", async () => {
    const answer = deferred<null>();
    fakeShell.answer("load_show", () => answer.promise);
    const user = renderPage();
    await user.click(screen.getByRole("button", { name: "Open Show" }));
    expect(startDialog()).not.toBeNull();
    expect(within(startDialog() as HTMLElement).getByRole("button", { name: "New Show" })).toBeEnabled();
    await act(async () => answer.resolve(null));
    await waitFor(() => expect(startDialog()).toBeNull());
    expect(emptyScreen()).not.toBeNull();
    expect(fakeShell.messages).toEqual([]);
  });

  it("New Show on a fresh page puts the template in place without a question and shows the editor", async () => {
    const user = renderPage();
    await user.click(screen.getByRole("button", { name: "New Show" }));
    await waitFor(() => expect(startDialog()).toBeNull());
    expect(fakeShell.callsOf("confirm_discard_changes")).toEqual([{ isDirty: false }]);
    const editor = within(document.querySelector('[data-slot="show-editor"]') as HTMLElement);
    expect(editor.getByRole("heading", { level: 2, name: "Scene 1" })).toBeInTheDocument();
    expect(editor.getByText("Type your first cue here")).toBeInTheDocument();
    expect(store()).toMatchObject({ filePath: null, isDirty: false });
  });

  it("a failed New Show keeps the dialog open and shows nothing", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    fakeShell.answer("confirm_discard_changes", () => {
      throw "Failed to show the question";
    });
    const user = renderPage();
    await user.click(screen.getByRole("button", { name: "New Show" }));
    await act(async () => undefined);
    expect(startDialog()).not.toBeNull();
    expect(store().initialized).toBe(false);
    expect(fakeShell.messages).toEqual([]);
  });

  it("Import PDF closes the dialog once the import has ended, whatever its outcome", async () => {
    const answer = deferred<null>();
    fakeShell.answer("import_pdf_show", () => answer.promise);
    const user = renderPage();
    await user.click(screen.getByRole("button", { name: "Import PDF" }));
    await waitFor(() => expect(fakeShell.callsOf("import_pdf_show")).toHaveLength(1));
    expect(startDialog()).not.toBeNull();
    await act(async () => answer.resolve(null));
    await waitFor(() => expect(startDialog()).toBeNull());
  });
});

describe("EmptyShowScreen", () => {
  it("Add Scene gives one New Scene and the editor, with the title closed", async () => {
    store().setInitialized();
    const user = renderPage();
    await user.click(screen.getByRole("button", { name: "Add Scene" }));
    expect(store().show.sections.map((s) => s.title)).toEqual(["New Scene"]);
    const editor = within(document.querySelector('[data-slot="show-editor"]') as HTMLElement);
    expect(editor.getByRole("heading", { level: 2, name: "New Scene" })).toBeInTheDocument();
    expect(editor.queryByRole("textbox")).toBeNull();
  });

  it.each([
    { button: "Open Show", command: "load_show" },
    { button: "Import PDF", command: "import_pdf_show" },
  ])("$button runs $command after the discard question", async ({ button, command }) => {
    store().setInitialized();
    const user = renderPage();
    await user.click(within(emptyScreen() as HTMLElement).getByRole("button", { name: button }));
    await waitFor(() => expect(fakeShell.calls.map((c) => c.cmd)).toEqual(["confirm_discard_changes", command]));
  });

  it("Save As by key acts while the empty-show screen and while the start dialog are shown", async () => {
    const user = renderPage();
    await user.keyboard("{Control>}{Shift>}S{/Shift}{/Control}");
    await waitFor(() => expect(fakeShell.callsOf("save_show_as")).toHaveLength(1));
    expect(startDialog()).not.toBeNull();
  });

  it.each([
    { keys: "{Control>}s{/Control}", command: "save_show_as", dialog: true },
    { keys: "{Control>}s{/Control}", command: "save_show_as", dialog: false },
    { keys: "{Control>}{Shift>}S{/Shift}{/Control}", command: "save_show_as", dialog: false },
    { keys: "{Control>}o{/Control}", command: "load_show", dialog: true },
    { keys: "{Control>}o{/Control}", command: "load_show", dialog: false },
  ])("$keys runs $command with the start dialog shown: $dialog", async ({ keys, command, dialog }) => {
    if (!dialog) store().setInitialized();
    const user = renderPage();
    expect(document.querySelector('[data-slot="empty-show-screen"]')).not.toBeNull();
    await user.keyboard(keys);
    await waitFor(() => expect(fakeShell.callsOf(command)).toHaveLength(1));
    expect(startDialog() !== null).toBe(dialog);
  });
});
