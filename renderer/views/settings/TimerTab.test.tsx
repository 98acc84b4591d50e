import { fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { endSettings, startSettings, type SettingsPage } from "./settingsTestKit";

let page: SettingsPage | undefined;
afterEach(() => {
  endSettings(page);
  page = undefined;
});

const soundBox = () =>
  screen.getByRole("checkbox", { name: "Reproducir sonido al finalizar fase:" });
const toneList = () => screen.queryByRole("combobox", { name: "Tono de campana:" });
const testButton = () => screen.queryByRole("button", { name: "Probar sonido" });
const volumeSlider = () => screen.queryByRole("slider", { name: "Volumen:" });

describe("the sound card", () => {
  it("hides tone, test and volume while sound is off, keeping what is stored", async () => {
    page = await startSettings({ settings: { soundTone: "marimba", soundVolume: 0.35 } });
    await page.openTab("Temporizador");
    expect(toneList()).toHaveValue("marimba");
    expect(screen.getByText("35%")).toBeInTheDocument();
    fireEvent.click(soundBox());
    await page.flush();
    expect(toneList()).toBeNull();
    expect(testButton()).toBeNull();
    expect(volumeSlider()).toBeNull();
    expect(page.storage.document().settings).toMatchObject({
      sound: false,
      soundTone: "marimba",
      soundVolume: 0.35,
    });
  });

  it("offers the four tones and stores the one chosen", async () => {
    page = await startSettings();
    await page.openTab("Temporizador");
    const options = Array.from(toneList()!.querySelectorAll("option"));
    expect(options.map((option) => [option.value, option.textContent])).toEqual([
      ["bell", "Campana Tibetana (Bell)"],
      ["marimba", "Marimba Cálida"],
      ["digital", "Digital Crisp"],
      ["soft", "Acorde Suave (Ambient)"],
    ]);
    fireEvent.change(toneList()!, { target: { value: "digital" } });
    await page.flush();
    expect(page.storage.document().settings).toMatchObject({ soundTone: "digital" });
  });

  it("plays the current tone at the current volume and saves nothing", async () => {
    page = await startSettings({ settings: { soundTone: "soft", soundVolume: 0.6 } });
    await page.openTab("Temporizador");
    fireEvent.click(testButton()!);
    await page.flush();
    expect(page.playedSounds).toEqual([["soft", 0.6]]);
    expect(page.storage.saves()).toEqual([]);
  });

  it("shows the volume as a percentage and stores each movement as a number", async () => {
    page = await startSettings();
    await page.openTab("Temporizador");
    expect(screen.getByText("80%")).toBeInTheDocument();
    expect(volumeSlider()).toHaveAttribute("min", "0.1");
    expect(volumeSlider()).toHaveAttribute("max", "1");
    expect(volumeSlider()).toHaveAttribute("step", "0.05");
    fireEvent.change(volumeSlider()!, { target: { value: "0.35" } });
    await page.flush();
    expect(screen.getByText("35%")).toBeInTheDocument();
    expect(page.storage.document().settings).toMatchObject({ soundVolume: 0.35 });
  });
});

describe("automatic transitions", () => {
  it.each([
    ["Auto-iniciar descansos", "autoStartBreaks"],
    ["Auto-iniciar trabajo tras descanso", "autoStartWork"],
  ])("%s stores %s", async (title, key) => {
    page = await startSettings();
    await page.openTab("Temporizador");
    fireEvent.click(screen.getByRole("checkbox", { name: title }));
    await page.flush();
    expect(page.storage.document().settings).toMatchObject({ [key]: true });
  });
});
