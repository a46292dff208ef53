export { LiveDisplayView } from "@/display/LiveDisplayView";
