import { fileURLToPath, URL } from "node:url";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";
import { kivoBuildData } from "../tools/licenses/vitePlugin";

const fromHere = (path: string) => fileURLToPath(new URL(path, import.meta.url));

export default defineConfig({
  // Relative asset URLs: the shell serves the page from its own scheme, not from a web root.
  base: "./",
  plugins: [react(), tailwindcss(), kivoBuildData(fromHere("."))],
  resolve: {
    alias: {
      "@": fromHere("./src"),
      "@inter-files": fromHere("./node_modules/@fontsource-variable/inter/files"),
    },
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // Fonts and the icon stay separate files: the asset table carries them by name, and
    // the content security policy is simpler without data: addresses for them.
    assetsInlineLimit: 0,
    // The licences sheet's chunk carries every licence text (about 1 MB); it is loaded only
    // when the sheet is first opened.
    chunkSizeWarningLimit: 1500,
  },
  server: { port: 1420, strictPort: true },
  test: {
    environment: "jsdom",
    setupFiles: ["./src/test/setup.ts"],
    css: false,
    restoreMocks: true,
    include: ["src/**/*.test.{ts,tsx}"],
    // jsdom draws slowly, and the machine that runs these may be busy with other builds: a
    // test that renders the whole page can take several seconds there.
    testTimeout: 30_000,
  },
});
