// The document's two host commands. Storage problems come back inside the
// response (`success` false); a call fails only when the command cannot run.
import { invokeRaw, invokeStaged, replyValue, withListInPlace } from "../host";
import { isObject } from "../../model/records";
import type {
  RecordListKey,
  StagedStorageResponse,
  StorageResponse,
  StorageSaveOutcome,
  StorageSaveRequest,
} from "../../model/types";

const recordListKeys: readonly RecordListKey[] = ["sessions", "tasks", "projects", "presets"];

export const storageBridge = {
  async getStorageData(): Promise<StorageResponse> {
    return replyValue<StorageResponse>("get_storage_data", await invokeRaw("get_storage_data"));
  },
  /**
   * The load in two steps when the host sent the document's longest record
   * list after the rest: the answer without it, then the list, read once
   * `beforeListRead` settles. A list that stood anywhere else (inside the
   * settings, a member the page does not read) is waited for and put in its
   * place, and the answer comes whole.
   */
  async getStorageDataInStages(
    beforeListRead: () => Promise<void>,
  ): Promise<StagedStorageResponse> {
    const cmd = "get_storage_data";
    // The list waits for the caller only once it is known to be one of the
    // record lists: otherwise the caller waits for the answer.
    let stagedAtRecordList: (staged: boolean) => void = () => undefined;
    const staged = new Promise<boolean>((resolve) => (stagedAtRecordList = resolve));
    const beforeList = async () => {
      if (await staged) await beforeListRead();
    };
    try {
      const { first, later } = await invokeStaged(cmd, {}, beforeList);
      const response = replyValue<StorageResponse>(cmd, first);
      if (later === null) return { response, later: null };
      const document = isObject(response?.data) ? (response.data as Record<string, unknown>) : null;
      const key = recordListKeys.find((key) => document?.[key] === later.marker);
      if (document === null || key === undefined) {
        stagedAtRecordList(false);
        const list = await later.list;
        const whole = withListInPlace(first, later.marker, list);
        return { response: replyValue<StorageResponse>(cmd, whole), later: null };
      }
      stagedAtRecordList(true);
      delete document[key];
      return { response, later: { key, list: later.list } };
    } finally {
      stagedAtRecordList(false);
    }
  },
  /**
   * Lays `data` over the stored document and applies the changes, answered
   * without the document: no caller reads it, and with a long history it is
   * megabytes of text that the host would write out and the page read at
   * every change and every heartbeat of a running timer.
   */
  async saveStorageData({
    data,
    changes,
    revisions,
  }: StorageSaveRequest): Promise<StorageSaveOutcome> {
    const args: Record<string, unknown> = { data, includeData: false };
    if (changes !== undefined) args.changes = changes;
    if (revisions !== undefined) args.revisions = revisions;
    const reply = await invokeRaw("save_storage_data", args);
    const outcome = replyValue<StorageResponse>("save_storage_data", reply);
    // Should a document come along anyway, the outcome still holds none.
    if (typeof outcome === "object" && outcome !== null) delete outcome.data;
    return outcome;
  },
};
