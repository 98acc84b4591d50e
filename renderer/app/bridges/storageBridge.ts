// The document's two host commands. Storage problems come back inside the
// response (`success` false); a call fails only when the command cannot run.
import { invoke } from "../host";
import type { StorageResponse } from "../../data/types";

export const storageBridge = {
  getStorageData(): Promise<StorageResponse> {
    return invoke<StorageResponse>("get_storage_data");
  },
  saveStorageData(data: object): Promise<StorageResponse> {
    return invoke<StorageResponse>("save_storage_data", { data });
  },
};
