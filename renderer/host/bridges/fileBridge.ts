// The settings view's data exchange commands, so that the import and export
// code reaches the host through a bridge like every other module. The three
// file commands serve the main window only; the host refuses them elsewhere
// with its own text. Paths come from the native dialogs (kit/nativeDialogs.ts).
import { invoke, invokePrepared, type PreparedMessage } from "../host";

export const fileBridge = {
  readImportFile: (filePath: string): Promise<string> =>
    invoke<string>("read_import_file", { filePath }),
  /**
   * `write_export_file`, its message written ahead by `exportFileMessage`
   * (in a worker: the content is the whole export).
   */
  writePreparedExport: (message: PreparedMessage): Promise<null> => invokePrepared<null>(message),
  openDataFolder: (): Promise<null> => invoke<null>("open_data_folder"),
  getAppVersion: (): Promise<string> => invoke<string>("get_app_version"),
};

export type FileBridge = typeof fileBridge;
