import { cn } from "@/lib/utils";

/** A licence text in a scrolling box that keeps its line breaks and wraps long lines. */
export function LicenseText({ text, className }: { text: string; className?: string }) {
  return (
    <pre
      data-slot="license-text"
      className={cn(
        "max-h-72 overflow-auto rounded-md border bg-muted/50 p-3 font-mono text-xs whitespace-pre-wrap break-words text-foreground/90",
        className,
      )}
    >
      {text}
    </pre>
  );
}
