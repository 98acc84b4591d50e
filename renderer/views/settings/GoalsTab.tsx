import { Flame } from "lucide-react";
import { useDataStore } from "../../state/dataStore";
import type { Settings } from "../../model/types";
import {
  dailyGoalMinutes,
  streakMinimumMinutes,
  weeklyGoalMinutes,
} from "../../model/goalSettings";
import { SettingsCard } from "./SettingsCard";
import {
  dailyGoalRange,
  goalText,
  streakRange,
  streakText,
  weeklyGoalRange,
} from "./settingValues";
import { SliderField } from "./SliderField";

/** The tab "Objetivos": the daily and weekly goals and the streak minimum. */
export function GoalsTab() {
  const settings = useDataStore((state) => state.settings);
  const updateSettings = useDataStore((state) => state.updateSettings);

  // Every movement saves at once; a failed save shows in the data tab.
  const save = (changes: Partial<Settings>) => void updateSettings(changes);
  // The figures the timer view and the statistics measure against.
  const daily = dailyGoalMinutes(settings.dailyGoalMin);
  const weekly = weeklyGoalMinutes(settings.weeklyGoalMin);
  const streak = streakMinimumMinutes(settings.streakMinMinutes);

  return (
    <SettingsCard icon={Flame} title="Metas de Productividad & Rachas" className="max-w-xl">
      <div className="flex flex-col gap-6">
        <SliderField
          label="Meta Diaria de Horas:"
          valueText={goalText(daily)}
          value={daily}
          range={dailyGoalRange}
          onValue={(value) => save({ dailyGoalMin: value })}
        />
        <SliderField
          label="Meta Semanal de Horas:"
          valueText={goalText(weekly)}
          value={weekly}
          range={weeklyGoalRange}
          onValue={(value) => save({ weeklyGoalMin: value })}
        />
        <SliderField
          label="Mínimo de minutos diarios para contar racha:"
          valueText={streakText(streak)}
          value={streak}
          range={streakRange}
          onValue={(value) => save({ streakMinMinutes: value })}
        >
          <p className="text-xs text-slate-400">
            Si hoy aún no alcanzas este mínimo, tu racha histórica no se romperá hasta que termine
            el día actual.
          </p>
        </SliderField>
      </div>
    </SettingsCard>
  );
}
