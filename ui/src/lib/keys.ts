import { matchKeyBindingPress, parseKeybinding, type KeyBindingPress } from "tinykeys";

export type KeyHandler = (event: KeyboardEvent) => void;

const MAC_PLATFORM = /Mac|iPod|iPhone|iPad/;
const TEXT_FIELD = "[contenteditable],input,select,textarea";

/** "Meta" (Command) on Mac platforms, "Control" elsewhere, from the web view's platform name. */
export function modKey(platform: string = navigator.platform): "Meta" | "Control" {
  return MAC_PLATFORM.test(platform) ? "Meta" : "Control";
}

/** Key repeats, input-method composition and keys typed into a text field are never bindings. */
export function isIgnoredKeyEvent(event: KeyboardEvent): boolean {
  if (event.repeat || event.isComposing) return true;
  const target = event.target;
  return target instanceof Element && target.matches(TEXT_FIELD);
}

function holdsAltGraphOutsideBinding(event: KeyboardEvent, [mods]: KeyBindingPress): boolean {
  return !mods.includes("Alt") && event.getModifierState("AltGraph");
}

/**
 * Binds single key presses ("$mod+Shift+KeyS", "ArrowDown", "Space") to handlers on `target`'s
 * key-down events. The first binding that matches, in the given order, has its default prevented
 * (unless `preventDefault` is false) and its handler called; every listed modifier must be down
 * and no other one. Returns the unbind.
 */
export function bindKeys(
  target: Window | HTMLElement,
  bindings: ReadonlyArray<readonly [binding: string, handler: KeyHandler]>,
  { preventDefault = true }: { preventDefault?: boolean } = {},
): () => void {
  const mod = modKey();
  const presses = bindings.map(([binding, handler]) => {
    const [press] = parseKeybinding(binding.replaceAll("$mod", mod));
    return [press, handler] as const;
  });
  const onKeyDown = (event: Event) => {
    if (!(event instanceof KeyboardEvent) || isIgnoredKeyEvent(event)) return;
    const found = presses.find(
      ([press]) => matchKeyBindingPress(event, press) && !holdsAltGraphOutsideBinding(event, press),
    );
    if (!found) return;
    if (preventDefault) event.preventDefault();
    found[1](event);
  };
  target.addEventListener("keydown", onKeyDown);
  return () => target.removeEventListener("keydown", onKeyDown);
}
