import { InfoIcon } from "lucide-react";
import type { ReactNode } from "react";
import { BUILD_INFO } from "@/about/data";
import { formatBuildTime } from "@/about/formatBuildTime";
import type { SheetProps } from "@/about/LicensesSheet";
import type { BuildInfo } from "@/about/types";
import { Separator } from "@/components/ui/separator";
import { Sheet, SheetContent, SheetDescription, SheetHeader, SheetTitle } from "@/components/ui/sheet";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { openUrl } from "@/platform";

export function AboutSheet({ open, onOpenChange, info = BUILD_INFO }: SheetProps & { info?: BuildInfo }) {
  // The browser opens on its own; a failure to open has nothing the operator could act on.
  const openDocumentation = () => void openUrl(info.documentation.url).catch(() => undefined);
  return (
    <Sheet open={open} onOpenChange={onOpenChange}>
      <SheetContent side="right" className="sm:max-w-md" data-testid="about-sheet">
        <SheetHeader>
          <SheetTitle className="flex items-center gap-2">
            <InfoIcon className="size-4" aria-hidden />
            About {info.appName}
          </SheetTitle>
          <SheetDescription>Build and attribution information for this version of {info.appName}.</SheetDescription>
        </SheetHeader>
        <div className="flex flex-col gap-6 overflow-y-auto px-6 pb-6">
          <section className="flex items-baseline gap-2">
            <span className="text-lg font-semibold">{info.appName}</span>
            <WithTooltip label={`Commit ${info.commit}`}>
              <span className="font-mono text-sm text-muted-foreground">v{info.version}</span>
            </WithTooltip>
          </section>
          <Separator />
          <section aria-label="Build" className="flex flex-col gap-2">
            <h3 className="text-sm font-medium">Build</h3>
            <dl className="flex flex-col gap-1.5 text-sm">
              <BuildRow label="Version">
                <span className="font-mono">{info.version}</span>
              </BuildRow>
              <BuildRow label="Commit">
                <WithTooltip label={info.commit}>
                  <span className="font-mono">{info.commit}</span>
                </WithTooltip>
              </BuildRow>
              <BuildRow label="Built">
                <WithTooltip label={info.buildTimestamp}>
                  <span>{formatBuildTime(info.buildTimestamp)}</span>
                </WithTooltip>
              </BuildRow>
            </dl>
          </section>
          <Separator />
          <section aria-label="Developer" className="flex flex-col gap-2">
            <h3 className="text-sm font-medium">Developer</h3>
            <p className="text-sm">{info.developer.name}</p>
          </section>
          <Separator />
          <section aria-label="Documentation" className="flex flex-col gap-2">
            <h3 className="text-sm font-medium">Documentation</h3>
            <button
              type="button"
              onClick={openDocumentation}
              // The dark theme's primary is too deep to read on the sheet; a lighter tint of its hue is.
              className="w-fit text-left text-sm font-medium break-all text-primary hover:underline dark:text-indigo-300"
            >
              {info.documentation.url}
            </button>
          </section>
        </div>
      </SheetContent>
    </Sheet>
  );
}

function BuildRow({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex items-baseline justify-between gap-4">
      <dt className="text-muted-foreground">{label}</dt>
      <dd className="max-w-[70%] text-right break-all">{children}</dd>
    </div>
  );
}

function WithTooltip({ label, children }: { label: string; children: ReactNode }) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>{children}</TooltipTrigger>
      <TooltipContent>{label}</TooltipContent>
    </Tooltip>
  );
}
