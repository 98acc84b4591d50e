import "./index.css";
import "./earlyDocument";
import { mountPage } from "./mountPage";
import { installNativeAlert } from "../kit/nativeDialogs";
import { rememberLastInput } from "../kit/lastInput";
import { keepTooltipsCurrent } from "./tooltipUpkeep";

installNativeAlert();
keepTooltipsCurrent();
rememberLastInput();
mountPage();
