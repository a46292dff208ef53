import { isDisplayWindow } from "@/app/roles";
import { currentWindowLabel } from "@/platform";

export default function App() {
  const label = currentWindowLabel();
  const role = isDisplayWindow(label) ? "display" : "main";
  return (
    <main data-slot="window-role" data-role={role} className="p-4 text-sm">
      {label} · {role}
    </main>
  );
}
