// A view or dialog that throws while it draws would otherwise take the whole
// page with it: the sidebar, the title bar and the running timer's controls.
// This boundary keeps the fault to its own place, where it says so in a few
// words with the error's text, and offers to draw the part again (and, for a
// dialog, to close it). It saves nothing and changes no store, so nothing
// reaches the data file because of the fault.
import { RotateCcw, TriangleAlert, X } from "lucide-react";
import { Component, type ErrorInfo, type ReactNode } from "react";

export const viewFailedText = "Esta vista no se pudo mostrar.";
export const dialogFailedText = "Este diálogo no se pudo mostrar.";
export const retryText = "Reintentar";
export const closeText = "Cerrar";

export interface ViewBoundaryProps {
  children?: ReactNode;
  /** A dialog's boundary lies over the page like the dialog did. */
  kind?: "view" | "dialog";
  /** For a dialog: closes it, the way back when drawing it again fails again. */
  onClose?: () => void;
  /** For a dialog that stays mounted while closed: closing it by any way ends the fault's notice. */
  isOpen?: boolean;
  /**
   * What the boundary shows (the tab): another one draws afresh. The
   * boundary itself stays, so a view that is still loading can keep the
   * previous one on screen meanwhile.
   */
  resetKey?: string;
}

interface ViewBoundaryState {
  error: unknown;
  failed: boolean;
  resetKey?: string;
}

/** The error's own text: a thrown text as it is, an Error's message, anything else as text. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message || error.name;
  if (typeof error === "string") return error;
  try {
    return String(error);
  } catch {
    return "";
  }
}

export class ViewBoundary extends Component<ViewBoundaryProps, ViewBoundaryState> {
  override state: ViewBoundaryState = {
    error: null,
    failed: false,
    resetKey: this.props.resetKey,
  };

  static getDerivedStateFromError(error: unknown): Partial<ViewBoundaryState> {
    return { error, failed: true };
  }

  static getDerivedStateFromProps(
    props: ViewBoundaryProps,
    state: ViewBoundaryState,
  ): ViewBoundaryState | null {
    if (props.resetKey !== state.resetKey) {
      return { error: null, failed: false, resetKey: props.resetKey };
    }
    return state.failed && props.isOpen === false ? { error: null, failed: false } : null;
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    // The stack of the error and the components it went through, for whoever
    // reads the console of the page.
    console.error("Una parte de la página falló al dibujarse:", error, info.componentStack);
  }

  private readonly retry = () => {
    this.setState({ error: null, failed: false });
  };

  private readonly close = () => {
    this.setState({ error: null, failed: false });
    this.props.onClose?.();
  };

  override render() {
    if (!this.state.failed) return this.props.children;
    const dialog = this.props.kind === "dialog";
    const notice = (
      <div
        role="alert"
        className="glass rounded-glass p-6 max-w-md w-full flex flex-col gap-3 text-slate-100"
      >
        <p className="flex items-center gap-2 text-base font-semibold text-white">
          <TriangleAlert aria-hidden="true" className="w-5 h-5 text-amber-300 shrink-0" />
          {dialog ? dialogFailedText : viewFailedText}
        </p>
        <p className="text-sm text-slate-300 break-words">{errorText(this.state.error)}</p>
        <div className="flex gap-2 justify-end">
          {dialog && this.props.onClose && (
            <button
              type="button"
              onClick={this.close}
              className="glass-btn px-3.5 py-2 rounded-xl text-sm font-medium flex items-center gap-2"
            >
              <X aria-hidden="true" className="w-4 h-4" />
              {closeText}
            </button>
          )}
          <button
            type="button"
            onClick={this.retry}
            className="px-3.5 py-2 rounded-xl text-sm font-semibold text-white bg-violet-600 hover:bg-violet-500 flex items-center gap-2"
          >
            <RotateCcw aria-hidden="true" className="w-4 h-4" />
            {retryText}
          </button>
        </div>
      </div>
    );
    if (dialog) {
      return (
        <div className="fixed inset-0 z-50 flex items-center justify-center p-6 bg-slate-950/60">
          {notice}
        </div>
      );
    }
    return <div className="h-full flex items-center justify-center p-6">{notice}</div>;
  }
}
