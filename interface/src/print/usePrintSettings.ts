// The print dialog's state: the organisation settings (from the cache at once, then from the
// billing service), the effective preferences, the chosen format and paper, and storing that
// choice as the organisation's default.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { ApiClient } from '../session/apiClient';
import { endpoints } from '../session/serviceEndpoints';
import { failureMessage } from '../session/failureMessage';
import type { CacheEnvelope } from '../sync/referenceCaches';
import type { OrganizationSettings } from './printDocument';
import {
  defaultPrintPreferences, effectivePreferences, preferencesWithDefault, storedPreferencesOf, type EffectivePrintPreferences,
} from './printPreferences';
import { allowedPaper, DEFAULT_PAPER_SIZE, DEFAULT_TEMPLATE_ID, templateById, type PaperSize } from './templateRegistry';

export interface PrintSettingsSources {
  client: () => ApiClient;
  loadOrganizationSettingsCache: () => Promise<CacheEnvelope | null>;
  saveOrganizationSettingsCache: (data: unknown) => Promise<void>;
}

interface ServiceReply {
  success?: unknown;
  data?: unknown;
}

export interface PrintSettings {
  organization: OrganizationSettings | null;
  preferences: EffectivePrintPreferences;
  templateId: string;
  paper: PaperSize;
  saveAsDefault: boolean;
  loading: boolean;
  saving: boolean;
}

// A service that hangs must not keep Print disabled: a bill saved offline prints with the cached
// settings, or without any, once this wait is over.
export const SETTINGS_WAIT_MS = 5000;

const initialSettings: PrintSettings = {
  organization: null,
  preferences: defaultPrintPreferences,
  templateId: DEFAULT_TEMPLATE_ID,
  paper: DEFAULT_PAPER_SIZE,
  saveAsDefault: false,
  loading: true,
  saving: false,
};

/** The settings record with its preferences, and the format and paper those preselect. */
function fromOrganization(organization: unknown): Pick<PrintSettings, 'organization' | 'preferences' | 'templateId' | 'paper'> {
  const preferences = effectivePreferences(storedPreferencesOf(organization));
  const template = templateById(preferences.defaultTemplateId);
  return {
    organization: organization as OrganizationSettings,
    preferences,
    templateId: template.id,
    paper: allowedPaper(template.id, preferences.defaultPaperSize),
  };
}

async function cachedOrganization(load: () => Promise<CacheEnvelope | null>): Promise<unknown> {
  try {
    return (await load())?.data ?? null;
  } catch (failure) {
    // A cache that cannot be read is a cache without settings; the service still answers.
    console.warn('Failed to read cached org settings for print', failureMessage(failure));
    return null;
  }
}

export function usePrintSettings(open: boolean, sources: PrintSettingsSources) {
  const [settings, setSettings] = useState<PrintSettings>(initialSettings);
  const update = (change: Partial<PrintSettings>) => setSettings((current) => ({ ...current, ...change }));
  // The screens hand in new functions on every render; only opening the dialog loads again.
  const sourcesRef = useRef(sources);
  sourcesRef.current = sources;

  useEffect(() => {
    if (!open) return;
    let current = true;
    const apply = (change: Partial<PrintSettings>) => current && update(change);
    void (async () => {
      const { client, loadOrganizationSettingsCache, saveOrganizationSettingsCache } = sourcesRef.current;
      apply({ loading: true });
      const cached = await cachedOrganization(loadOrganizationSettingsCache);
      if (cached !== null) apply({ ...fromOrganization(cached), loading: false });
      let answered: ServiceReply | null = null;
      try {
        const reply = await client().get<ServiceReply | null>(endpoints.organizationSettings, { timeout: SETTINGS_WAIT_MS });
        if (reply.data?.success === true) answered = reply.data;
      } catch (failure) {
        if (cached === null) console.warn('Failed to load org settings for print', failureMessage(failure));
      }
      if (answered) {
        const organization = answered.data ?? null;
        apply(fromOrganization(organization));
        await saveOrganizationSettingsCache(organization).catch((failure: unknown) => {
          console.warn('Failed to cache org settings for print', failureMessage(failure));
        });
      }
      apply({ loading: false });
    })();
    return () => {
      current = false;
    };
  }, [open]);

  const chooseTemplate = useCallback((templateId: string) => {
    setSettings((current) => ({ ...current, templateId, paper: allowedPaper(templateId, current.paper) }));
  }, []);
  const choosePaper = useCallback((paper: PaperSize) => update({ paper }), []);
  const setSaveAsDefault = useCallback((saveAsDefault: boolean) => update({ saveAsDefault }), []);

  const saveDefault = useCallback(async () => {
    const preferences = preferencesWithDefault(settings.preferences, settings.templateId, settings.paper);
    update({ saving: true });
    try {
      const reply = await sourcesRef.current.client().put<ServiceReply | null>(endpoints.organizationSettings, { printPreferences: preferences });
      if (reply.data?.success === true) {
        const organization = settings.organization && { ...settings.organization, printPreferences: preferences };
        update({ preferences, saveAsDefault: false, ...(organization ? { organization } : {}) });
        // The cache serves the next opening offline; it must not bring back the old default.
        if (organization) {
          await sourcesRef.current.saveOrganizationSettingsCache(organization).catch((failure: unknown) => {
            console.warn('Failed to cache org settings for print', failureMessage(failure));
          });
        }
      }
    } catch (failure) {
      console.warn('Failed to save print preferences', failureMessage(failure));
    }
    update({ saving: false });
  }, [settings.organization, settings.preferences, settings.templateId, settings.paper]);

  return { ...settings, chooseTemplate, choosePaper, setSaveAsDefault, saveDefault };
}
