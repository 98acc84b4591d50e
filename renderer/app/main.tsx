import "./index.css";
import { mountPage } from "./mountPage";
import { installNativeAlert } from "./nativeDialogs";

installNativeAlert();
mountPage();
