// The main window has no system frame, so the page draws its title bar: the
// handle that moves the window (a double click maximizes or restores it) and
// the four window buttons.
import { Minimize2, Minus, Square, X, type LucideIcon } from "lucide-react";
import { windowBridge } from "../../host/bridges/windowBridge";
import { alertDialog } from "../../kit/nativeDialogs";
import { onDragRegionMouseDown } from "./dragRegion";
import { miniModeFailureMessage } from "./failureText";

interface WindowButton {
  title: string;
  icon: LucideIcon;
  className?: string;
  run: () => void;
}

function enterMiniMode(): void {
  windowBridge.toggleMiniMode(true).catch((error: unknown) => {
    console.error("No se pudo activar el modo mini:", error);
    // The only window failure a person is told about: the window stays as it
    // was, so without the message the button would seem to do nothing.
    void alertDialog(miniModeFailureMessage(error), "Quillmet", "error");
  });
}

function logged(run: () => Promise<unknown>, failure: string): () => void {
  return () => {
    run().catch((error: unknown) => console.error(failure, error));
  };
}

const buttons: readonly WindowButton[] = [
  { title: "Modo Mini Flotante", icon: Minimize2, run: enterMiniMode },
  {
    title: "Minimizar",
    icon: Minus,
    run: logged(windowBridge.minimize, "No se pudo minimizar la ventana:"),
  },
  {
    title: "Maximizar",
    icon: Square,
    run: logged(windowBridge.toggleMaximize, "No se pudo maximizar la ventana:"),
  },
  {
    title: "Cerrar",
    icon: X,
    className: "titlebar-close",
    run: logged(windowBridge.close, "No se pudo cerrar la ventana:"),
  },
];

export function TitleBar() {
  return (
    <header
      className="titlebar-drag relative z-20 h-10 w-full shrink-0 px-3 flex items-center justify-between"
      onMouseDown={onDragRegionMouseDown}
    >
      <div className="flex items-center gap-2.5 min-w-0">
        <img
          src="./quillmet-logo.svg"
          alt=""
          aria-hidden="true"
          draggable={false}
          className="titlebar-logo w-6 h-6 shrink-0"
        />
        <div className="titlebar-title text-sm font-semibold">Quillmet</div>
        <span className="titlebar-version inline-flex items-center h-[18px] px-1.5 pt-0.5 rounded-md text-[10px] leading-none font-mono">
          v1.0
        </span>
      </div>
      {/* The whole group, gaps between the buttons included, is no handle:
          a press that misses a button by a pixel neither moves nor maximizes. */}
      <div data-no-drag className="titlebar-no-drag flex items-center gap-1">
        {buttons.map(({ title, icon: Icon, className, run }) => (
          <button
            key={title}
            type="button"
            title={title}
            aria-label={title}
            className={`titlebar-button w-7 h-7 rounded-md flex items-center justify-center ${className ?? ""}`}
            onClick={run}
          >
            <Icon className="w-3.5 h-3.5" aria-hidden="true" />
          </button>
        ))}
      </div>
    </header>
  );
}
