import "./index.css";
import { mountPage } from "./mountPage";
import { installNativeAlert } from "../kit/nativeDialogs";

installNativeAlert();
mountPage();
