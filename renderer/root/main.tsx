import "./index.css";
import "./earlyDocument";
import { mountPage } from "./mountPage";
import { installNativeAlert } from "../kit/nativeDialogs";

installNativeAlert();
mountPage();
