export { ImportOverlay } from "@/import/ImportOverlay";
