import { fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { endSettings, startSettings, type SettingsPage } from "./settingsTestKit";

let page: SettingsPage | undefined;
afterEach(() => {
  endSettings(page);
  page = undefined;
});

const themeCard = (name: RegExp) => screen.getByRole("button", { name });
const modeButtons = () =>
  ["Sistema", "Modo Oscuro", "Modo Claro"].map((label) =>
    screen.getByRole("button", { name: new RegExp(`^${label}`) }),
  );
const pressedMode = () =>
  modeButtons().find((button) => button.getAttribute("aria-pressed") === "true")?.textContent;

describe("the theme cards", () => {
  it("lists the themes in order, each with its marker, preview and texts", async () => {
    page = await startSettings({ settings: { colorTheme: "lumivale-aero" } });
    await page.openTab("Apariencia");
    const cards = Array.from(document.querySelectorAll<HTMLElement>("[data-theme-card]"));
    expect(cards.map((card) => card.dataset.themeCard)).toEqual([
      "aurora",
      "lumivale-aero",
      "oled",
    ]);
    expect(cards.map((card) => card.classList.contains("theme-card-selected"))).toEqual([
      false,
      true,
      false,
    ]);
    expect(cards.map((card) => card.classList.contains("glass-subtle"))).toEqual([
      true,
      false,
      true,
    ]);
    const aero = cards[1];
    expect(aero).toHaveAttribute("aria-pressed", "true");
    expect(within(aero).getByText("ACTIVO")).toBeInTheDocument();
    expect(within(cards[0]).queryByText("ACTIVO")).toBeNull();
    expect(aero).toHaveTextContent("Lumivale Aero");
    expect(aero).toHaveTextContent("Cielo luminoso, cristal glossy y acentos aqua y lima.");
    const preview = aero.querySelector<HTMLElement>(".theme-preview")!;
    expect(preview.style.background).toBe(
      "linear-gradient(125deg, rgb(0, 180, 240), rgb(126, 217, 87), rgb(215, 245, 255))",
    );
    expect(preview.querySelector(".theme-preview-glass")).not.toBeNull();
  });

  it("marks Aurora active for a stored theme it does not know", async () => {
    page = await startSettings({
      prepare: ({ storage }) => {
        const document = storage.document();
        (document.settings as Record<string, unknown>).colorTheme = "neon";
        storage.setDocument(document);
      },
    });
    await page.openTab("Apariencia");
    expect(themeCard(/^Aurora/)).toHaveAttribute("aria-pressed", "true");
  });

  it("saves the theme clicked", async () => {
    page = await startSettings();
    await page.openTab("Apariencia");
    fireEvent.click(themeCard(/^Lumivale Aero/));
    await page.flush();
    expect(page.storage.document().settings).toMatchObject({ colorTheme: "lumivale-aero" });
    expect(themeCard(/^Lumivale Aero/)).toHaveClass("theme-card-selected");
  });
});

describe("the mode buttons", () => {
  it("saves the mode clicked and highlights it", async () => {
    page = await startSettings({ settings: { theme: "system" } });
    await page.openTab("Apariencia");
    expect(pressedMode()).toBe("SistemaDetecta el sistema en vivo");
    fireEvent.click(modeButtons()[2]);
    await page.flush();
    expect(page.storage.document().settings).toMatchObject({ theme: "light" });
    expect(pressedMode()).toBe("Modo ClaroPasteles suaves");
  });

  it("are disabled under OLED, which keeps the stored mode for the next theme", async () => {
    page = await startSettings({ settings: { theme: "light" } });
    await page.openTab("Apariencia");
    expect(
      screen.getByText(
        "El diseño glassmorphism garantiza contraste óptimo y respeta las preferencias del sistema operativo.",
      ),
    ).toBeInTheDocument();
    fireEvent.click(themeCard(/^OLED/));
    await page.flush();
    for (const button of modeButtons()) expect(button).toBeDisabled();
    expect(
      screen.getByText(
        "OLED utiliza negro puro y fuerza el modo oscuro. Tu preferencia anterior de modo se conserva y volverá al cambiar a otro tema.",
      ),
    ).toBeInTheDocument();
    fireEvent.click(modeButtons()[1]);
    await page.flush();
    expect(page.storage.document().settings).toMatchObject({ colorTheme: "oled", theme: "light" });

    fireEvent.click(themeCard(/^Aurora/));
    await page.flush();
    for (const button of modeButtons()) expect(button).toBeEnabled();
    expect(pressedMode()).toBe("Modo ClaroPasteles suaves");
  });
});
