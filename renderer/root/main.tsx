import "./index.css";
import "./earlyDocument";
import { mountPage } from "./mountPage";
import { installNativeAlert } from "../kit/nativeDialogs";
import { keepTooltipsCurrent } from "./tooltipUpkeep";

installNativeAlert();
keepTooltipsCurrent();
mountPage();
