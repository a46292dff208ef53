import { DependencyRow } from "@/about/DependencyRow";
import type { LicenseEntry } from "@/about/types";
import { Separator } from "@/components/ui/separator";
import { Table, TableBody, TableHead, TableHeader, TableRow } from "@/components/ui/table";

export function DependencyTable({ title, entries }: { title: string; entries: readonly LicenseEntry[] }) {
  return (
    <section data-slot="dependency-table" aria-label={title} className="flex flex-col gap-3">
      <h3 className="text-sm font-medium">{title}</h3>
      {entries.length === 0 ? (
        <p className="text-xs text-muted-foreground">No dependencies recorded.</p>
      ) : (
        <Table>
          <HeaderRow labels={["Package", "Version", "License"]} />
          <TableBody>
            {entries.map((entry) => (
              <DependencyRow key={`${entry.name}@${entry.version}`} entry={entry} />
            ))}
          </TableBody>
        </Table>
      )}
      <Separator />
    </section>
  );
}

export function HeaderRow({ labels }: { labels: readonly string[] }) {
  return (
    <TableHeader>
      <TableRow>
        {labels.map((label) => (
          <TableHead key={label}>{label}</TableHead>
        ))}
      </TableRow>
    </TableHeader>
  );
}
