import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState, type ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import {
  AlertDialog,
  AlertDialogAction,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogTitle,
} from "@/components/ui/alert-dialog";
import { Button } from "@/components/ui/button";
import { Collapsible, CollapsibleContent, CollapsibleTrigger } from "@/components/ui/collapsible";
import { Dialog, DialogContent, DialogDescription, DialogTitle } from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import { ProgressBar } from "@/components/ui/progress-bar";
import { Separator } from "@/components/ui/separator";
import { Sheet, SheetContent, SheetDescription, SheetTitle } from "@/components/ui/sheet";
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "@/components/ui/table";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "@/components/ui/tooltip";
import { cn } from "@/lib/utils";

describe("cn", () => {
  it.each([
    { parts: ["px-2", "px-4"], joined: "px-4" },
    { parts: ["h-7", false, null, undefined, "", "h-9"], joined: "h-9" },
    { parts: ["text-xs", "text-sm text-muted-foreground"], joined: "text-sm text-muted-foreground" },
    { parts: ["bg-primary", { "bg-destructive": true, hidden: false }], joined: "bg-destructive" },
  ])("joins $parts as $joined", ({ parts, joined }) => {
    expect(cn(...parts)).toBe(joined);
  });
});

// The classes of one kind (the element's own, not those under a state such as hover:), which
// a later class of the same kind must replace rather than sit beside.
const ownClassesOf = (element: Element, kind: string) =>
  [...element.classList].filter((name) => !name.includes(":") && (name === kind || name.startsWith(`${kind}-`)));

const variants = ["default", "outline", "ghost", "destructive"] as const;
const sizes = ["default", "sm", "icon", "icon-sm", "icon-xs"] as const;

describe("Button", () => {
  it("marks its slot, variant and size, defaulting both", () => {
    render(
      <>
        <Button>Save</Button>
        <Button variant="default" size="default">
          Saved
        </Button>
      </>,
    );
    const button = screen.getByRole("button", { name: "Save" });
    expect(button).toHaveAttribute("data-slot", "button");
    expect(button).toHaveAttribute("data-variant", "default");
    expect(button).toHaveAttribute("data-size", "default");
    expect(button.className).toBe(screen.getByRole("button", { name: "Saved" }).className);
  });

  it.each([
    { prop: "variant", values: variants },
    { prop: "size", values: sizes },
  ] as const)("each $prop is marked and looks like no other", ({ prop, values }) => {
    render(
      <>
        {values.map((value) => (
          <Button key={value} {...{ [prop]: value }}>
            {value}
          </Button>
        ))}
      </>,
    );
    const buttons = values.map((value) => screen.getByRole("button", { name: value }));
    expect(buttons.map((button) => button.getAttribute(`data-${prop}`))).toEqual([...values]);
    expect(new Set(buttons.map((button) => button.className)).size).toBe(values.length);
  });

  it.each(sizes)("the %s size keeps one rounding and one height of its own", (size) => {
    render(<Button size={size}>Go</Button>);
    const button = screen.getByRole("button", { name: "Go" });
    expect(ownClassesOf(button, "rounded")).toHaveLength(1);
    expect([...ownClassesOf(button, "h"), ...ownClassesOf(button, "size")]).toHaveLength(1);
  });

  it.each([
    { screenClass: "h-10", kind: "h", size: "default" as const },
    { screenClass: "px-6", kind: "px", size: "sm" as const },
    { screenClass: "rounded-full", kind: "rounded", size: "default" as const },
  ])("a screen's $screenClass replaces the block's own $kind", ({ screenClass, kind, size }) => {
    render(
      <>
        <Button size={size}>Own</Button>
        <Button size={size} className={screenClass}>
          Go
        </Button>
      </>,
    );
    expect(ownClassesOf(screen.getByRole("button", { name: "Own" }), kind)).toHaveLength(1);
    expect(ownClassesOf(screen.getByRole("button", { name: "Go" }), kind)).toEqual([screenClass]);
  });

  it("a disabled button is disabled and does not react to the pointer", async () => {
    const onClick = vi.fn();
    render(
      <Button disabled onClick={onClick}>
        Import PDF
      </Button>,
    );
    const button = screen.getByRole("button", { name: "Import PDF" });
    await userEvent.setup({ pointerEventsCheck: 0 }).click(button);
    expect(onClick).not.toHaveBeenCalled();
    expect(button).toBeDisabled();
  });

  it("renders as its child element when asked", () => {
    render(
      <Button asChild variant="outline" size="sm">
        <a href="https://example.org/">Docs</a>
      </Button>,
    );
    const link = screen.getByRole("link", { name: "Docs" });
    expect(link).toHaveAttribute("data-slot", "button");
    expect(link).toHaveAttribute("data-variant", "outline");
    expect(link).toHaveAttribute("data-size", "sm");
  });
});

function Controlled({ children }: { children: (open: boolean, setOpen: (open: boolean) => void) => ReactNode }) {
  const [open, setOpen] = useState(true);
  return <>{children(open, setOpen)}</>;
}

const modals = [
  {
    name: "Dialog",
    role: "dialog",
    title: "Welcome to kivo",
    description: "Start a new show.",
    slot: "dialog-content",
    closesOnOverlay: true,
    render: (open: boolean, onOpenChange: (open: boolean) => void) => (
      <Dialog open={open} onOpenChange={onOpenChange}>
        <DialogContent>
          <DialogTitle>Welcome to kivo</DialogTitle>
          <DialogDescription>Start a new show.</DialogDescription>
        </DialogContent>
      </Dialog>
    ),
  },
  {
    name: "Sheet",
    role: "dialog",
    title: "About",
    description: "kivo",
    slot: "sheet-content",
    closesOnOverlay: true,
    render: (open: boolean, onOpenChange: (open: boolean) => void) => (
      <Sheet open={open} onOpenChange={onOpenChange}>
        <SheetContent>
          <SheetTitle>About</SheetTitle>
          <SheetDescription>kivo</SheetDescription>
        </SheetContent>
      </Sheet>
    ),
  },
  {
    name: "AlertDialog",
    role: "alertdialog",
    title: "Remove scene?",
    description: "Its cues go too.",
    slot: "alert-dialog-content",
    closesOnOverlay: false,
    render: (open: boolean, onOpenChange: (open: boolean) => void) => (
      <AlertDialog open={open} onOpenChange={onOpenChange}>
        <AlertDialogContent>
          <AlertDialogTitle>Remove scene?</AlertDialogTitle>
          <AlertDialogDescription>Its cues go too.</AlertDialogDescription>
          <AlertDialogCancel>Cancel</AlertDialogCancel>
          <AlertDialogAction variant="destructive">Remove</AlertDialogAction>
        </AlertDialogContent>
      </AlertDialog>
    ),
  },
];

describe("modal blocks", () => {
  function renderModal(modal: (typeof modals)[number]) {
    const told: boolean[] = [];
    render(
      <Controlled>
        {(open, setOpen) =>
          modal.render(open, (next) => {
            told.push(next);
            setOpen(next);
          })
        }
      </Controlled>,
    );
    return told;
  }

  const content = (slot: string) => document.querySelector(`[data-slot="${slot}"]`);

  it.each(modals)("a $name is named by its title and described by its description", (modal) => {
    renderModal(modal);
    const block = screen.getByRole(modal.role, { name: modal.title });
    expect(block).toHaveAttribute("data-slot", modal.slot);
    expect(block).toHaveAccessibleDescription(modal.description);
  });

  it.each(modals)("Escape closes a $name and tells the screen", async (modal) => {
    const told = renderModal(modal);
    expect(content(modal.slot)).not.toBeNull();
    await userEvent.setup().keyboard("{Escape}");
    await waitFor(() => expect(content(modal.slot)).toBeNull());
    expect(told).toEqual([false]);
  });

  it.each(modals)("a click on the overlay of a $name closes it only for dialogs and sheets", async (modal) => {
    const told = renderModal(modal);
    const overlay = document.querySelector('[data-slot$="-overlay"]');
    expect(overlay).not.toBeNull();
    await userEvent.setup().click(overlay as Element);
    if (modal.closesOnOverlay) {
      await waitFor(() => expect(content(modal.slot)).toBeNull());
      expect(told).toEqual([false]);
    } else {
      expect(content(modal.slot)).not.toBeNull();
      expect(told).toEqual([]);
    }
  });

  it("a sheet's close button is labelled Close and closes it", async () => {
    const told = renderModal(modals[1]);
    await userEvent.setup().click(screen.getByRole("button", { name: "Close" }));
    expect(told).toEqual([false]);
  });

  it("a sheet may leave its close button out", () => {
    render(
      <Sheet open>
        <SheetContent showCloseButton={false} side="left">
          <SheetTitle>Sidebar</SheetTitle>
          <SheetDescription>Displays the mobile sidebar.</SheetDescription>
        </SheetContent>
      </Sheet>,
    );
    expect(screen.queryByRole("button", { name: "Close" })).toBeNull();
    expect(content("sheet-content")).toHaveAttribute("data-side", "left");
  });

  it.each([
    { button: "Cancel", variant: "outline" },
    { button: "Remove", variant: "destructive" },
  ])("the alert dialog's $button button is a $variant button that closes it", async ({ button, variant }) => {
    const told = renderModal(modals[2]);
    const element = screen.getByRole("button", { name: button });
    expect(element).toHaveAttribute("data-variant", variant);
    await userEvent.setup().click(element);
    expect(told).toEqual([false]);
  });
});

describe("a screen naming a block's element", () => {
  it.each([
    { slot: "button", ui: <Button data-slot="mine" data-screen-slot="mine">Go</Button> },
    {
      slot: "button",
      ui: (
        <TooltipProvider>
          <Tooltip>
            <TooltipTrigger asChild>
              <Button data-screen-slot="mine">Go</Button>
            </TooltipTrigger>
            <TooltipContent>Tip</TooltipContent>
          </Tooltip>
        </TooltipProvider>
      ),
    },
    { slot: "input", ui: <Input aria-label="Cue" data-slot="mine" data-screen-slot="mine" /> },
    {
      slot: "table-row",
      ui: (
        <table>
          <tbody>
            <TableRow data-slot="mine" data-screen-slot="mine" />
          </tbody>
        </table>
      ),
    },
    {
      slot: "dialog-content",
      ui: (
        <Dialog open>
          <DialogContent data-slot="mine" data-screen-slot="mine">
            <DialogTitle>Welcome to kivo</DialogTitle>
            <DialogDescription>Start a new show.</DialogDescription>
          </DialogContent>
        </Dialog>
      ),
    },
    {
      slot: "sheet-content",
      ui: (
        <Sheet open>
          <SheetContent data-slot="mine" data-screen-slot="mine">
            <SheetTitle>About</SheetTitle>
            <SheetDescription>kivo</SheetDescription>
          </SheetContent>
        </Sheet>
      ),
    },
  ])("keeps the block's own data-slot $slot beside the screen's name", ({ slot, ui }) => {
    render(ui);
    expect(document.querySelector('[data-screen-slot="mine"]')).toHaveAttribute("data-slot", slot);
  });
});

describe("ProgressBar", () => {
  it.each([
    { value: 0, transform: "translateX(-100%)" },
    { value: 38, transform: "translateX(-62%)" },
    { value: 100, transform: "translateX(-0%)" },
    { value: null, transform: "translateX(-100%)" },
  ])("at $value moves the filled part by $transform", ({ value, transform }) => {
    render(<ProgressBar value={value} aria-label="OCR import progress" />);
    const bar = screen.getByRole("progressbar", { name: "OCR import progress" });
    expect(bar).toHaveAttribute("data-slot", "progress");
    expect(bar.querySelector('[data-slot="progress-indicator"]')).toHaveStyle({ transform });
  });
});

type User = ReturnType<typeof userEvent.setup>;

describe("the other blocks", () => {
  it("Input is a text field marked with its slot that takes a screen's class", async () => {
    render(<Input aria-label="Cue text" className="h-9" />);
    const input = screen.getByRole("textbox", { name: "Cue text" });
    expect(input).toHaveAttribute("data-slot", "input");
    expect(input).toHaveClass("h-9");
    expect(input).not.toHaveClass("h-7");
    await userEvent.setup().type(input, "Hello");
    expect(input).toHaveValue("Hello");
  });

  it("Table marks its parts", () => {
    render(
      <Table>
        <TableHeader>
          <TableRow>
            <TableHead>Name</TableHead>
          </TableRow>
        </TableHeader>
        <TableBody>
          <TableRow>
            <TableCell>React</TableCell>
          </TableRow>
        </TableBody>
      </Table>,
    );
    expect(screen.getByRole("table")).toHaveAttribute("data-slot", "table");
    expect(screen.getByRole("columnheader", { name: "Name" })).toHaveAttribute("data-slot", "table-head");
    expect(screen.getByRole("cell", { name: "React" })).toHaveAttribute("data-slot", "table-cell");
    expect(screen.getAllByRole("row").map((row) => row.dataset.slot)).toEqual(["table-row", "table-row"]);
  });

  it("Separator is hidden from assistive technology", () => {
    render(<Separator orientation="vertical" />);
    const line = document.querySelector('[data-slot="separator"]');
    expect(line).toHaveAttribute("role", "none");
    expect(line).toHaveAttribute("data-orientation", "vertical");
  });

  it("Collapsible opens and closes its content", async () => {
    render(
      <Collapsible>
        <CollapsibleTrigger>Act 1</CollapsibleTrigger>
        <CollapsibleContent>Scene 1</CollapsibleContent>
      </Collapsible>,
    );
    const user = userEvent.setup();
    expect(screen.queryByText("Scene 1")).toBeNull();
    await user.click(screen.getByRole("button", { name: "Act 1" }));
    expect(screen.getByText("Scene 1")).toBeVisible();
    await user.click(screen.getByRole("button", { name: "Act 1" }));
    expect(screen.queryByText("Scene 1")).toBeNull();
  });

  it.each([
    { how: "hover", reach: (user: User) => user.hover(screen.getByRole("button", { name: "Rail" })) },
    { how: "keyboard focus", reach: (user: User) => user.tab() },
  ])("Tooltip shows its content at once on $how", async ({ reach }) => {
    render(
      <TooltipProvider>
        <Tooltip>
          <TooltipTrigger>Rail</TooltipTrigger>
          <TooltipContent>Toggle Sidebar</TooltipContent>
        </Tooltip>
      </TooltipProvider>,
    );
    await reach(userEvent.setup());
    expect(await screen.findByRole("tooltip")).toHaveTextContent("Toggle Sidebar");
    expect(document.querySelector('[data-slot="tooltip-content"]')).toHaveAttribute("data-side", "top");
  });
});
