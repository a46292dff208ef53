import { ScaleIcon } from "lucide-react";
import { LICENSE_DATA } from "@/about/data";
import { DependencyTable, HeaderRow } from "@/about/DependencyTable";
import { LicenseText } from "@/about/LicenseText";
import type { CarriedComponent, LicenseData } from "@/about/types";
import { Separator } from "@/components/ui/separator";
import { Sheet, SheetContent, SheetDescription, SheetHeader, SheetTitle } from "@/components/ui/sheet";
import { Table, TableBody, TableCell, TableRow } from "@/components/ui/table";

export interface SheetProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

export function LicensesSheet({ open, onOpenChange, data = LICENSE_DATA }: SheetProps & { data?: LicenseData }) {
  return (
    <Sheet open={open} onOpenChange={onOpenChange}>
      <SheetContent side="right" className="sm:max-w-lg" data-testid="licenses-sheet">
        <SheetHeader>
          <SheetTitle className="flex items-center gap-2">
            <ScaleIcon className="size-4" aria-hidden />
            Licenses
          </SheetTitle>
          <SheetDescription>License and attribution information for kivo and its dependencies.</SheetDescription>
        </SheetHeader>
        <div className="flex flex-col gap-8 overflow-y-auto px-6 pb-6">
          <ApplicationLicense data={data} />
          <DependencyTable
            title={`${data.pageEcosystem} dependencies (${data.pageLibraries.length})`}
            entries={data.pageLibraries}
          />
          <DependencyTable
            title={`${data.nativeEcosystem} dependencies (${data.nativeLibraries.length})`}
            entries={data.nativeLibraries}
          />
          <CarriedComponents components={data.carriedComponents} />
        </div>
      </SheetContent>
    </Sheet>
  );
}

function ApplicationLicense({ data }: { data: LicenseData }) {
  const { app } = data;
  return (
    <section aria-label="Application license" className="flex flex-col gap-3">
      <h3 className="text-sm font-medium">Application license</h3>
      <div className="flex flex-wrap items-baseline gap-3 text-xs">
        <span className="font-medium">{app.name}</span>
        <span className="text-muted-foreground">v{app.version}</span>
        <span className="text-muted-foreground">{app.license}</span>
        {app.licenseFile && <span className="font-mono text-muted-foreground">{app.licenseFile}</span>}
      </div>
      {app.licenseText !== null ? (
        <LicenseText text={app.licenseText} />
      ) : (
        <p className="text-xs text-muted-foreground">No license file is included in this build.</p>
      )}
      <Separator />
    </section>
  );
}

function CarriedComponents({ components }: { components: readonly CarriedComponent[] }) {
  const title = `Components carried by kivo (${components.length})`;
  return (
    <section aria-label={title} className="flex flex-col gap-3">
      <h3 className="text-sm font-medium">{title}</h3>
      {components.length === 0 ? (
        <p className="text-xs text-muted-foreground">No carried components recorded.</p>
      ) : (
        <Table>
          <HeaderRow labels={["Package", "Version", "License", "Notes"]} />
          <TableBody>
            {components.map((component) => (
              <TableRow key={`${component.package}@${component.version}`}>
                <TableCell className="font-medium">{component.package}</TableCell>
                <TableCell>{component.version}</TableCell>
                <TableCell>{component.license || "—"}</TableCell>
                <TableCell className="whitespace-normal">{component.notes || "—"}</TableCell>
              </TableRow>
            ))}
          </TableBody>
        </Table>
      )}
    </section>
  );
}
