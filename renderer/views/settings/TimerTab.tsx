import { Bell, Play, Repeat } from "lucide-react";
import { useId } from "react";
import { SelectBox } from "../../kit/SelectBox";
import { useDataStore } from "../../state/dataStore";
import type { Settings, SoundTone } from "../../model/types";
import { DEFAULT_TONE, DEFAULT_VOLUME, playSound } from "../../host/sounds";
import { SettingsCard } from "./SettingsCard";
import { soundToneOptions, storedNumber, volumeRange, volumeText } from "./settingValues";
import { SliderField } from "./SliderField";
import { ToggleRow } from "./ToggleRow";

const soundToneChoices = soundToneOptions.map(([value, label]) => ({ value, label }));

/** The tab "Temporizador": phase-end sounds and automatic starts. */
export function TimerTab() {
  const settings = useDataStore((state) => state.settings);
  const updateSettings = useDataStore((state) => state.updateSettings);
  const soundId = useId();
  const toneId = useId();

  // A failed save shows as the store's error in the data tab.
  const save = (changes: Partial<Settings>) => void updateSettings(changes);
  const soundOn = settings.sound === true;
  const tone: string = typeof settings.soundTone === "string" ? settings.soundTone : DEFAULT_TONE;
  const volume = storedNumber(settings.soundVolume, DEFAULT_VOLUME);

  return (
    <div className="grid grid-cols-1 md:grid-cols-2 gap-6 items-start">
      <SettingsCard icon={Bell} title="Alarmas & Sonidos">
        <div className="flex flex-col gap-4">
          <div className="flex items-center justify-between gap-4">
            <label htmlFor={soundId} className="text-sm text-slate-300">
              Reproducir sonido al finalizar fase:
            </label>
            <input
              id={soundId}
              type="checkbox"
              checked={soundOn}
              onChange={(event) => save({ sound: event.target.checked })}
              className="settings-checkbox w-4 h-4 shrink-0 cursor-pointer accent-[color:var(--accent-primary)]"
            />
          </div>
          {soundOn && (
            <>
              <div className="flex flex-col gap-2">
                <label htmlFor={toneId} className="text-sm text-slate-300">
                  Tono de campana:
                </label>
                <div className="flex items-center gap-2">
                  <SelectBox
                    id={toneId}
                    boxClassName="flex-1"
                    value={tone}
                    onChange={(event) => save({ soundTone: event.target.value as SoundTone })}
                    className="settings-input rounded-xl pl-3 py-2 text-sm bg-white/10 border border-white/15 text-white cursor-pointer"
                    options={soundToneChoices}
                  />
                  <button
                    type="button"
                    title="Probar sonido"
                    aria-label="Probar sonido"
                    onClick={() => playSound(tone, volume)}
                    className="glass-btn shrink-0 rounded-xl p-2.5 text-violet-300"
                  >
                    <Play aria-hidden="true" className="w-4 h-4" />
                  </button>
                </div>
              </div>
              <SliderField
                label="Volumen:"
                valueText={volumeText(volume)}
                value={volume}
                range={volumeRange}
                onValue={(value) => save({ soundVolume: value })}
              />
            </>
          )}
        </div>
      </SettingsCard>
      <SettingsCard icon={Repeat} title="Transiciones Automáticas">
        <div className="flex flex-col gap-2.5">
          <ToggleRow
            title="Auto-iniciar descansos"
            help="Comienza el descanso tras terminar una sesión de trabajo."
            checked={settings.autoStartBreaks === true}
            onChange={(checked) => save({ autoStartBreaks: checked })}
          />
          <ToggleRow
            title="Auto-iniciar trabajo tras descanso"
            help="Comienza el siguiente Pomodoro automáticamente al acabar el descanso."
            checked={settings.autoStartWork === true}
            onChange={(checked) => save({ autoStartWork: checked })}
          />
        </div>
      </SettingsCard>
    </div>
  );
}
