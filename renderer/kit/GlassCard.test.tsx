import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { GlassCard, type GlassCardVariant } from "./GlassCard";

const sharedClasses = "rounded-glass p-6 relative overflow-hidden";

describe("GlassCard", () => {
  it.each([
    [undefined, "glass"],
    ["default", "glass"],
    ["strong", "glass-strong"],
    ["subtle", "glass-subtle"],
  ] as [GlassCardVariant | undefined, string][])("variant %s uses %s", (variant, panelClass) => {
    render(
      <GlassCard variant={variant} className="p-2 flex" data-testid="card">
        body
      </GlassCard>,
    );
    expect(screen.getByTestId("card").className).toBe(`${panelClass} ${sharedClasses} p-2 flex`);
  });

  it("puts the highlight line first, then the caller's children", () => {
    render(
      <GlassCard data-testid="card">
        <span>uno</span>
        <span>dos</span>
      </GlassCard>,
    );
    const card = screen.getByTestId("card");
    expect(card.children).toHaveLength(3);
    expect(card.firstElementChild).toHaveClass(
      "absolute",
      "top-0",
      "h-[1px]",
      "pointer-events-none",
    );
    expect(card.firstElementChild).toBeEmptyDOMElement();
    expect([...card.children].slice(1).map((child) => child.textContent)).toEqual(["uno", "dos"]);
  });

  it("passes further properties to its outer element", async () => {
    const onClick = vi.fn();
    render(
      <GlassCard
        title="Resumen"
        style={{ minHeight: 40 }}
        role="region"
        aria-label="Resumen"
        onClick={onClick}
      >
        contenido
      </GlassCard>,
    );
    const card = screen.getByRole("region", { name: "Resumen" });
    expect(card).toHaveAttribute("title", "Resumen");
    expect(card.style.minHeight).toBe("40px");

    await userEvent.click(screen.getByText("contenido"));
    expect(onClick).toHaveBeenCalledTimes(1);
  });
});
