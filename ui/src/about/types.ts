// The records of the licences and about sheets, as the build writes them (tools/licenses).

export interface LicenseEntry {
  name: string;
  version: string;
  /** The licence expression; empty when the package names none. */
  license: string;
  /** File name and text are null together: no licence file was found. */
  licenseFile: string | null;
  licenseText: string | null;
}

export interface AppLicense {
  name: string;
  version: string;
  license: string;
  licenseFile: string | null;
  licenseText: string | null;
}

export interface CarriedComponent {
  package: string;
  version: string;
  license: string;
  notes: string;
}

export interface LicenseData {
  app: AppLicense;
  /** The page's package ecosystem, as the libraries' heading names it. */
  pageEcosystem: string;
  pageLibraries: LicenseEntry[];
  nativeEcosystem: string;
  nativeLibraries: LicenseEntry[];
  carriedComponents: CarriedComponent[];
}

export interface BuildInfo {
  appName: string;
  version: string;
  /** 40 lower-case hexadecimal digits. */
  commit: string;
  /** ISO 8601 UTC with milliseconds. */
  buildTimestamp: string;
  developer: { name: string };
  documentation: { url: string };
}
