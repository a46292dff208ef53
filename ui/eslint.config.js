// The page's lint: the recommended rules of ESLint, of typescript-eslint and of React's hooks
// (which include the rules that keep effects, refs and state sound for React's compiler).
// typescript-eslint parses with TypeScript 6's programming interface, which TypeScript 7 lacks:
// `typescript` here is that interface, and the page's type check and build run TypeScript 7
// (`@typescript/native`, whose `tsc` is the one npm puts on the path).
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import { defineConfig } from "eslint/config";
import globals from "globals";
import tseslint from "typescript-eslint";

export default defineConfig([
  { ignores: ["dist/", "node_modules/"] },
  {
    files: ["src/**/*.{ts,tsx}"],
    extends: [js.configs.recommended, tseslint.configs.recommended, reactHooks.configs.flat.recommended],
    languageOptions: {
      ecmaVersion: 2022,
      globals: globals.browser,
    },
  },
]);
