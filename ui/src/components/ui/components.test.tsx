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

describe("Button", () => {
  it("marks its slot, variant and size, defaulting both", () => {
    render(<Button>Save</Button>);
    const button = screen.getByRole("button", { name: "Save" });
    expect(button).toHaveAttribute("data-slot", "button");
    expect(button).toHaveAttribute("data-variant", "default");
    expect(button).toHaveAttribute("data-size", "default");
    expect(button).toHaveClass("bg-primary", "h-7");
  });

  it("has the base look of every button", () => {
    render(<Button>Save</Button>);
    expect(screen.getByRole("button", { name: "Save" })).toHaveClass(
      ..."inline-flex items-center justify-center shrink-0 rounded-md border border-transparent text-xs/relaxed font-medium whitespace-nowrap transition-all outline-none".split(" "),
      ..."focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring/30 active:not-aria-[haspopup]:translate-y-px".split(" "),
      ..."disabled:pointer-events-none disabled:opacity-50 [&_svg]:pointer-events-none [&_svg]:shrink-0".split(" "),
    );
  });

  it.each([
    { variant: "default", classes: "bg-primary text-primary-foreground hover:bg-primary/80" },
    {
      variant: "outline",
      classes:
        "border-border dark:bg-input/30 hover:bg-input/50 hover:text-foreground aria-expanded:bg-muted aria-expanded:text-foreground",
    },
    { variant: "ghost", classes: "hover:bg-muted dark:hover:bg-muted/50 hover:text-foreground aria-expanded:bg-muted" },
    {
      variant: "destructive",
      classes:
        "bg-destructive/10 dark:bg-destructive/20 text-destructive hover:bg-destructive/20 dark:hover:bg-destructive/30 focus-visible:border-destructive/40 focus-visible:ring-destructive/20 dark:focus-visible:ring-destructive/40",
    },
  ] as const)("the $variant variant has $classes", ({ variant, classes }) => {
    render(<Button variant={variant}>Go</Button>);
    const button = screen.getByRole("button", { name: "Go" });
    expect(button).toHaveAttribute("data-variant", variant);
    expect(button).toHaveClass(...classes.split(" "));
  });

  it.each([
    { size: "default", classes: "h-7 px-2 gap-1 [&_svg:not([class*='size-'])]:size-3.5" },
    { size: "sm", classes: "h-6 px-2 gap-1 [&_svg:not([class*='size-'])]:size-3" },
    { size: "icon", classes: "size-7 [&_svg:not([class*='size-'])]:size-3.5" },
    { size: "icon-sm", classes: "size-6 [&_svg:not([class*='size-'])]:size-3" },
    { size: "icon-xs", classes: "size-5 rounded-sm [&_svg:not([class*='size-'])]:size-2.5" },
  ] as const)("the $size size has $classes", ({ size, classes }) => {
    render(<Button size={size}>Go</Button>);
    const button = screen.getByRole("button", { name: "Go" });
    expect(button).toHaveAttribute("data-size", size);
    expect(button).toHaveClass(...classes.split(" "));
    if (size === "icon-xs") expect(button).not.toHaveClass("rounded-md");
  });

  it.each([
    { screenClass: "h-10", replaced: "h-7", size: "default" as const },
    { screenClass: "px-6", replaced: "px-2", size: "sm" as const },
    { screenClass: "rounded-full", replaced: "rounded-md", size: "default" as const },
  ])("a screen's $screenClass replaces the block's own $replaced", ({ screenClass, replaced, size }) => {
    render(
      <Button size={size} className={screenClass}>
        Go
      </Button>,
    );
    const button = screen.getByRole("button", { name: "Go" });
    expect(button).toHaveClass(screenClass);
    expect(button).not.toHaveClass(replaced);
  });

  it("a disabled button does not react to the pointer and shows at half opacity", async () => {
    const onClick = vi.fn();
    render(
      <Button disabled onClick={onClick}>
        Import PDF
      </Button>,
    );
    const button = screen.getByRole("button", { name: "Import PDF" });
    await userEvent.setup({ pointerEventsCheck: 0 }).click(button);
    expect(onClick).not.toHaveBeenCalled();
    expect(button).toHaveClass("disabled:opacity-50", "disabled:pointer-events-none");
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

describe("the look of each block", () => {
  it.each([
    {
      slot: "input",
      ui: <Input aria-label="Cue" />,
      classes:
        "h-7 w-full min-w-0 rounded-md border border-input bg-input/20 dark:bg-input/30 px-2 py-0.5 text-sm md:text-xs/relaxed transition-colors outline-none placeholder:text-muted-foreground focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring/30 disabled:cursor-not-allowed disabled:opacity-50 disabled:pointer-events-none",
    },
    {
      slot: "dialog-overlay",
      ui: modals[0].render(true, () => undefined),
      classes: "fixed inset-0 z-50 bg-black/80 supports-[backdrop-filter]:backdrop-blur-xs motion-fast",
    },
    {
      slot: "dialog-content",
      ui: modals[0].render(true, () => undefined),
      classes:
        "fixed top-1/2 left-1/2 -translate-x-1/2 -translate-y-1/2 z-50 grid gap-4 w-full max-w-[calc(100%-2rem)] sm:max-w-sm rounded-lg bg-popover text-popover-foreground text-xs/relaxed p-4 ring-1 ring-foreground/10 motion-fast",
    },
    {
      slot: "sheet-content",
      ui: modals[1].render(true, () => undefined),
      classes:
        "fixed z-50 flex flex-col bg-popover text-popover-foreground text-xs/relaxed shadow-lg duration-200 ease-in-out inset-y-0 right-0 h-full w-3/4 sm:max-w-sm border-l",
    },
    {
      slot: "alert-dialog-content",
      ui: modals[2].render(true, () => undefined),
      classes:
        "fixed top-1/2 left-1/2 z-50 grid gap-3 w-full max-w-xs sm:max-w-sm rounded-lg bg-popover text-popover-foreground p-4 ring-1 ring-foreground/10 motion-fast",
    },
    {
      slot: "alert-dialog-description",
      ui: modals[2].render(true, () => undefined),
      classes: "text-xs/relaxed text-balance text-muted-foreground",
    },
    {
      slot: "table-row",
      ui: (
        <table>
          <tbody>
            <TableRow />
          </tbody>
        </table>
      ),
      classes: "border-b transition-colors hover:bg-muted/50",
    },
    {
      slot: "table-head",
      ui: (
        <table>
          <thead>
            <tr>
              <TableHead />
            </tr>
          </thead>
        </table>
      ),
      classes: "h-10 px-2 text-left align-middle font-medium whitespace-nowrap text-foreground",
    },
    {
      slot: "separator",
      ui: <Separator />,
      classes: "bg-border data-[orientation=horizontal]:h-px data-[orientation=horizontal]:w-full",
    },
    {
      slot: "progress",
      ui: <ProgressBar value={0} aria-label="Progress" />,
      classes: "h-1 w-full overflow-hidden rounded-full bg-muted",
    },
  ])("$slot has $classes", ({ slot, ui, classes }) => {
    render(ui);
    expect(document.querySelector(`[data-slot="${slot}"]`)).toHaveClass(...classes.split(" "));
  });

  it("a tooltip sits beside its trigger, above it, in the foreground colour", async () => {
    render(
      <TooltipProvider>
        <Tooltip open>
          <TooltipTrigger>Rail</TooltipTrigger>
          <TooltipContent>Toggle Sidebar</TooltipContent>
        </Tooltip>
      </TooltipProvider>,
    );
    await screen.findByRole("tooltip");
    const content = document.querySelector('[data-slot="tooltip-content"]');
    expect(content).toHaveAttribute("data-side", "top");
    expect(content).toHaveClass(
      ..."z-50 inline-flex max-w-xs rounded-md bg-foreground text-background text-xs px-3 py-1.5 fade-in zoom-in-95".split(" "),
    );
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

  it("Tooltip shows its content at once on hover", async () => {
    render(
      <TooltipProvider>
        <Tooltip>
          <TooltipTrigger>Rail</TooltipTrigger>
          <TooltipContent>Toggle Sidebar</TooltipContent>
        </Tooltip>
      </TooltipProvider>,
    );
    await userEvent.setup().hover(screen.getByRole("button", { name: "Rail" }));
    expect(await screen.findByRole("tooltip")).toHaveTextContent("Toggle Sidebar");
    expect(document.querySelector('[data-slot="tooltip-content"]')).toHaveAttribute("data-side", "top");
  });
});
